#include "platform/display/FieldText.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/display/CaretBlink.h"
#include "platform/display/ChromeLayout.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/TextEngine.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextSelection.h"

namespace platform::display {

namespace {

constexpr double kClearGap = 4;         // between a field's text and its clear button
constexpr double kSearchIconWidth = 30;  // the magnifier before a search bar's text
constexpr double kSearchEndGap = 10;      // between a search bar's text and its field's end
constexpr double kSearchClearWidth = 20;

// Each edited view's slide, by view; an entry whose view is gone counts for nothing and is dropped.
struct KeptSlide {
  std::weak_ptr<const ui::Responder> view;
  double slide = 0;
};
std::unordered_map<const ui::View*, KeptSlide>& keptSlides() {
  static std::unordered_map<const ui::View*, KeptSlide> slides;
  return slides;
}

std::string dotsFor(const std::string& text) {
  std::string dots;
  for (std::size_t i = 0, n = foundation::text::utf16Length(text); i < n; ++i) dots += "\u2022";
  return dots;
}

}  // namespace

FieldText::FieldText(const ui::TextField& field, Slide slide) : view_(&field) {
  box_ = field.editingRect();
  if (Rect clear = field.clearButtonRect(); !clear.isEmpty())
    box_.size.width = std::max(0.0, box_.width() - clear.width() - kClearGap);
  shown_ = field.isSecureTextEntry() ? dotsFor(field.text()) : field.text();
  alignment_ = field.textAlignment();
  slide_ = lastSlide(field, field.isFirstResponder());
  layOut(field.font(), field.isolatedStretches(), field.selection().caret(), slide);
}

FieldText::FieldText(const ui::SearchBar& bar, Slide slide) : view_(&bar) {
  auto parts = ChromeLayout::searchBar(bar);
  const Rect field = DrawingKit::toOwn(bar, parts.field);
  box_ = Rect(field.minX() + kSearchIconWidth, field.minY(), std::max(0.0, field.width() - kSearchIconWidth - kSearchEndGap),
              field.height());
  if (!parts.clear.isEmpty()) box_.size.width = std::max(0.0, box_.width() - kSearchClearWidth);
  shown_ = bar.text();
  slide_ = lastSlide(bar, bar.isFirstResponder());
  layOut(Font::systemFont(kSearchFontSize), bar.isolatedStretches(), bar.selection().caret(), slide);
}

double FieldText::lastSlide(const ui::View& view, bool editing) {
  auto& slides = keptSlides();
  auto kept = slides.find(&view);
  if (kept == slides.end()) return 0;
  // A view at a freed one's address is another view.
  if (!editing || kept->second.view.lock().get() != &view) {
    slides.erase(kept);
    return 0;
  }
  return kept->second.slide;
}

void FieldText::keepSlide(const ui::View& view, double slide) {
  auto& slides = keptSlides();
  std::erase_if(slides, [](const auto& entry) { return entry.second.view.expired(); });
  slides[&view] = KeptSlide{view.weak_from_this(), slide};
}

void FieldText::layOut(const Font& font, const graphics::IsolatedStretches& isolated, std::size_t caret, Slide slide) {
  layout_ = std::make_unique<graphics::StringLayout>(shown_, font, 0, graphics::LineBreakMode::Clip, 0, true, isolated);
  rightToLeft_ = !shown_.empty() && graphics::TextEngine::readsRightToLeft(shown_, isolated);
  // Centred in the box's height, as the painter centres a line.
  const double height = std::ceil(layout_->lineHeight() - 1e-9);
  topLeft_ = Point{box_.minX(), box_.minY() + std::max(0.0, (box_.height() - height) / 2)};
  if (slide == Slide::KeepCaretInSight) {
    // A line that fits stands unslid; a wider one covers the box from edge to edge, moved no further than
    // brings the caret to the box's nearer edge.
    const double start = caretRect(0).minX(), end = caretRect(foundation::text::utf16Length(shown_)).minX();
    const double left = std::min(start, end), right = std::max(start, end);
    if (right - left <= box_.width()) {
      slide_ = 0;
    } else {
      slide_ = std::clamp(slide_, box_.maxX() - right, box_.minX() - left);
      const double x = caretRect(caret).minX() + slide_;
      if (x > box_.maxX()) slide_ -= x - box_.maxX();
      else if (x < box_.minX()) slide_ += box_.minX() - x;
    }
  }
  topLeft_.x += slide_;
}

void FieldText::drawEdited(cairo_t* cr, const ui::TextSelection& selection, const Color& ink) const {
  if (view_) keepSlide(*view_, slide_);
  for (const Rect& r : selectionRects(selection.range())) DrawingKit::fillRoundedRect(cr, r, 0, DrawingKit::textSelection());
  cairo_save(cr);
  cairo_rectangle(cr, box_.minX(), box_.minY(), box_.width(), box_.height());
  cairo_clip(cr);
  DrawingKit::setColor(cr, ink);
  layout_->draw(cr, topLeft_, alignment_, box_.width());
  cairo_restore(cr);
  if (!selection.isEmpty() || !CaretBlink::shows()) return;
  // Between letters it stands on their boundary; at either end of the text, clear of its letters.
  const std::size_t at = selection.caret(), length = foundation::text::utf16Length(shown_);
  const Rect caret = caretRect(at);
  double x = caret.minX() - 1;
  if (at == length) x = rightToLeft_ ? caret.minX() - 3 : caret.minX() + 1;
  else if (at == 0) x = rightToLeft_ ? caret.minX() + 1 : caret.minX() - 3;
  DrawingKit::fillRoundedRect(cr, Rect(x, caret.minY(), 2, caret.height()), 0, DrawingKit::caretBlue());
}

Rect FieldText::caretRect(std::size_t index) const {
  index = std::min(index, foundation::text::utf16Length(shown_));
  return layout_->caretRect(foundation::text::utf8Offset(shown_, index), topLeft_, alignment_, box_.width());
}

std::vector<Rect> FieldText::selectionRects(foundation::Range range) const {
  const std::size_t length = foundation::text::utf16Length(shown_);
  const std::size_t from = std::min(range.location, length), to = std::min(range.end(), length);
  std::vector<Rect> rects = layout_->selectionRects(foundation::text::utf8Offset(shown_, from),
                                                    foundation::text::utf8Offset(shown_, to), topLeft_, alignment_, box_.width());
  // What slid out of the box shows no more than its letters do.
  std::vector<Rect> shown;
  for (const Rect& r : rects) {
    const double left = std::max(r.minX(), box_.minX()), right = std::min(r.maxX(), box_.maxX());
    if (right > left) shown.emplace_back(left, r.minY(), right - left, r.height());
  }
  return shown;
}

std::size_t FieldText::indexAtPoint(Point point) const {
  return foundation::text::utf16Offset(shown_, layout_->indexAtPoint(point, topLeft_, alignment_, box_.width()));
}

}  // namespace platform::display
