#include "platform/display/TextTouch.h"

#include "platform/display/ChromeLayout.h"
#include "platform/display/FieldText.h"
#include "platform/display/TextPainter.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::display {

namespace {

// Whether a press at a point of the view's own space edits its text (not a button beside it).
bool editsAt(ui::View& view, graphics::Point local) {
  if (auto* textView = dynamic_cast<ui::TextView*>(&view)) return textView->isEditable();
  if (auto* field = dynamic_cast<ui::TextField*>(&view)) {
    const Rect clear = field->clearButtonRect();
    return field->isEnabled() && (clear.isEmpty() || !clear.insetBy(-6, -6).contains(local));
  }
  if (auto* bar = dynamic_cast<ui::SearchBar*>(&view)) {
    const auto parts = ChromeLayout::searchBar(*bar);
    const Point at{local.x + bar->bounds().origin.x, local.y + bar->bounds().origin.y};
    return parts.field.contains(at) && !parts.clear.contains(at);
  }
  return false;
}

// The caret place nearest to a point of the view's bounds (a text view's content).
std::size_t placeAt(ui::View& view, graphics::Point point) {
  if (auto* textView = dynamic_cast<ui::TextView*>(&view)) {
    // A long text is placed where its drawn stretch shows it.
    if (auto drawn = TextPainter::indexAtPoint(*textView, point)) return *drawn;
    return textView->characterIndexAtPoint(point);
  }
  const Point local{point.x - view.bounds().origin.x, point.y - view.bounds().origin.y};
  // A line is placed as it was last drawn: a press does not slide it.
  if (auto* field = dynamic_cast<ui::TextField*>(&view))
    return FieldText(*field, FieldText::Slide::AsLastDrawn).indexAtPoint(local);
  if (auto* bar = dynamic_cast<ui::SearchBar*>(&view)) return FieldText(*bar, FieldText::Slide::AsLastDrawn).indexAtPoint(local);
  return 0;
}

void select(ui::View& view, std::size_t anchor, std::size_t caret) {
  if (auto* textView = dynamic_cast<ui::TextView*>(&view)) textView->userSelect(anchor, caret);
  else if (auto* field = dynamic_cast<ui::TextField*>(&view)) field->userSelect(anchor, caret);
  else if (auto* bar = dynamic_cast<ui::SearchBar*>(&view)) bar->userSelect(anchor, caret);
}

std::size_t anchorOf(ui::View& view) {
  if (auto* textView = dynamic_cast<ui::TextView*>(&view)) return textView->selectionAnchor();
  if (auto* field = dynamic_cast<ui::TextField*>(&view)) return field->selection().anchor();
  if (auto* bar = dynamic_cast<ui::SearchBar*>(&view)) return bar->selection().anchor();
  return 0;
}

}  // namespace

bool TextTouch::press(ui::View* hit, graphics::Point point, bool extend) {
  view_.reset();
  if (!hit || !hit->isUserInteractionEnabled()) return false;
  const Point inView = hit->convertPointFromWindow(point);
  if (!editsAt(*hit, {inView.x - hit->bounds().origin.x, inView.y - hit->bounds().origin.y})) return false;
  auto keep = hit->sharedAs<ui::View>();
  const bool wasEditing = hit->isFirstResponder();
  // The delegate may refuse the editing; then the press is the view's no more than any other.
  if (!hit->becomeFirstResponder()) return false;
  // Beginning to edit may have moved the view (a form scrolled to show the field).
  const std::size_t at = placeAt(*hit, hit->convertPointFromWindow(point));
  anchor_ = extend && wasEditing ? anchorOf(*hit) : at;
  select(*hit, anchor_, at);
  view_ = std::move(keep);
  return true;
}

void TextTouch::move(graphics::Point point) {
  if (!view_ || !view_->isFirstResponder()) return;
  select(*view_, anchor_, placeAt(*view_, view_->convertPointFromWindow(point)));
}

void TextTouch::end() { view_.reset(); }

}  // namespace platform::display
