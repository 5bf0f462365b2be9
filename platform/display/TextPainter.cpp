#include "platform/display/TextPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/display/CaretBlink.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/StringLayout.h"
#include "platform/ui/TextView.h"

namespace platform::display {

namespace {

constexpr double kTextViewInset = 8;  // as the text view lays its text out

// How many bytes of text `lines` lines of `width` could show at most (narrow glyphs, multi-byte text).
std::size_t bytesFitting(const Font& font, double width, double lines) {
  double perLine = std::max(1.0, width / std::max(1.0, font.pointSize() * 0.2));
  return std::size_t(perLine * std::max(1.0, lines) * 4) + 64;
}

// The text view being edited.
const ui::TextView* edited(const ui::View& view) {
  auto* textView = dynamic_cast<const ui::TextView*>(&view);
  if (!textView || !textView->isEditable() || !textView->isFirstResponder()) return nullptr;
  return textView;
}

// The text view being edited, when its text is short enough to be drawn as recorded.
const ui::TextView* editedShort(const ui::View& view) {
  const ui::TextView* textView = edited(view);
  return textView && textView->text().size() <= TextPainter::kLongText ? textView : nullptr;
}

void fillCaret(cairo_t* cr, const Rect& caret) {
  DrawingKit::fillRoundedRect(cr, Rect(caret.minX() - 1, caret.minY(), 2, caret.height()), 0, DrawingKit::caretBlue());
}

// The selection or the caret of a long text being edited, on the stretch of it drawn from byte `start`
// (`layout` sets that stretch at `topLeft`): the selection behind the letters, the caret over them.
void paintStretchSelection(cairo_t* cr, const ui::TextView& view, const graphics::StringLayout& layout, std::size_t start,
                           std::size_t end, Point topLeft, double width, bool behind) {
  const std::string& text = view.text();
  const foundation::Range selected = view.selectedRange();
  const std::size_t from = foundation::text::utf8Offset(text, selected.location);
  const std::size_t to = foundation::text::utf8Offset(text, selected.end());
  if (behind && from < to && from < end && to > start) {
    for (const Rect& r : layout.selectionRects(std::max(from, start) - start, std::min(to, end) - start, topLeft,
                                               view.textAlignment(), width))
      DrawingKit::fillRoundedRect(cr, r, 0, DrawingKit::textSelection());
  }
  if (!behind && from == to && from >= start && from <= end && CaretBlink::shows())
    fillCaret(cr, layout.caretRect(from - start, topLeft, view.textAlignment(), width));
}

}  // namespace

void TextPainter::paintSelection(cairo_t* cr, ui::View& view) {
  const ui::TextView* textView = editedShort(view);
  if (!textView || textView->selectedRange().length == 0) return;
  cairo_save(cr);
  cairo_translate(cr, -view.bounds().origin.x, -view.bounds().origin.y);
  DrawingKit::setColor(cr, DrawingKit::textSelection());
  for (const Rect& r : textView->selectionRects(textView->selectedRange())) cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

void TextPainter::paintCaret(cairo_t* cr, ui::View& view) {
  const ui::TextView* textView = editedShort(view);
  if (!textView || textView->selectedRange().length > 0 || !CaretBlink::shows()) return;
  cairo_save(cr);
  cairo_translate(cr, -view.bounds().origin.x, -view.bounds().origin.y);
  fillCaret(cr, textView->caretRectForIndex(textView->selectedRange().location));
  cairo_restore(cr);
}

void TextPainter::addState(StateHash& hash, const ui::View& view) {
  const ui::TextView* textView = edited(view);
  if (!textView) return;
  hash.add(true).add(std::uint64_t(textView->selectedRange().location)).add(std::uint64_t(textView->selectedRange().length));
  hash.add(CaretBlink::shows());
}

std::size_t TextPainter::characterStart(const std::string& text, std::size_t index) {
  index = std::min(index, text.size());
  while (index > 0 && index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80) --index;
  return index;
}

std::optional<TextPainter::Stretch> TextPainter::longStretch(const ui::TextView& textView) {
  const std::string& text = textView.text();
  if (text.size() <= kLongText) return std::nullopt;
  Rect b = textView.bounds();
  double contentHeight = std::max(1.0, textView.contentSize().height);
  double fraction = std::clamp((b.minY() - kTextViewInset) / contentHeight, 0.0, 1.0);
  // Start a screen's worth before the estimated place, at a line's start, and draw a few screens.
  std::size_t window = bytesFitting(textView.font(), b.width(), b.height() / textView.font().lineHeight() + 1);
  std::size_t middle = std::size_t(fraction * double(text.size()));
  std::size_t start = middle > window ? middle - window : 0;
  std::size_t lineStart = text.rfind('\n', start);
  start = lineStart == std::string::npos ? 0 : lineStart + 1;
  start = characterStart(text, start);
  std::size_t end = characterStart(text, std::min(text.size(), middle + window));
  // The part before the window takes the height the model measured for it, as a share of the whole.
  double top = kTextViewInset + contentHeight * double(start) / double(text.size());
  return Stretch{start, end, Rect(kTextViewInset, top, b.width() - 2 * kTextViewInset, b.height() + (b.minY() - top) + 200)};
}

std::optional<std::size_t> TextPainter::indexAtPoint(const ui::TextView& textView, Point point) {
  const std::optional<Stretch> stretch = longStretch(textView);
  if (!stretch) return std::nullopt;
  const std::string shown = textView.text().substr(stretch->start, stretch->end - stretch->start);
  graphics::StringLayout layout(shown, textView.font(), stretch->box.width(), graphics::LineBreakMode::WordWrap, 0, false,
                                textView.isolatedStretchesOf(shown));
  const std::size_t byte = stretch->start + layout.indexAtPoint(point, stretch->box.origin, textView.textAlignment(), stretch->box.width());
  return foundation::text::utf16Offset(textView.text(), byte);
}

bool TextPainter::paint(cairo_t* cr, ui::View& view) {
  auto* textView = dynamic_cast<ui::TextView*>(&view);
  const std::optional<Stretch> stretch = textView ? longStretch(*textView) : std::nullopt;
  if (!stretch) return false;
  const Rect b = textView->bounds();
  const std::size_t start = stretch->start, end = stretch->end;
  const std::string shown = textView->text().substr(start, end - start);
  // In the view's frame space.
  const Rect box = stretch->box.offsetBy(0, -b.minY());
  const graphics::IsolatedStretches isolated = textView->isolatedStretchesOf(shown);
  // An edited text's selection and caret stand where the stretch's letters are set.
  std::optional<graphics::StringLayout> layout;
  if (edited(view)) {
    layout.emplace(shown, textView->font(), box.width(), graphics::LineBreakMode::WordWrap, 0, false, isolated);
    paintStretchSelection(cr, *textView, *layout, start, end, box.origin, box.width(), true);
  }
  graphics::GraphicsContext context(b.size);
  context.translateCTM(0, box.minY());
  context.setFillColor(textView->textColor());
  graphics::StringDrawing::drawInRect(context, shown, Rect(box.minX(), 0, box.width(), box.height()), textView->font(),
                                      graphics::LineBreakMode::WordWrap, textView->textAlignment(), isolated);
  context.replay(cr);
  if (layout) paintStretchSelection(cr, *textView, *layout, start, end, box.origin, box.width(), false);
  return true;
}

}  // namespace platform::display
