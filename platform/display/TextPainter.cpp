#include "platform/display/TextPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/display/CaretBlink.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/TextView.h"

namespace platform::display {

namespace {

constexpr double kTextViewInset = 8;  // as the text view lays its text out

// How many bytes of text `lines` lines of `width` could show at most (narrow glyphs, multi-byte text).
std::size_t bytesFitting(const Font& font, double width, double lines) {
  double perLine = std::max(1.0, width / std::max(1.0, font.pointSize() * 0.2));
  return std::size_t(perLine * std::max(1.0, lines) * 4) + 64;
}

// The text view being edited, when its text is short enough to be drawn as recorded.
const ui::TextView* edited(const ui::View& view) {
  auto* textView = dynamic_cast<const ui::TextView*>(&view);
  if (!textView || !textView->isEditable() || !textView->isFirstResponder()) return nullptr;
  return textView->text().size() <= TextPainter::kLongText ? textView : nullptr;
}

}  // namespace

void TextPainter::paintSelection(cairo_t* cr, ui::View& view) {
  const ui::TextView* textView = edited(view);
  if (!textView || textView->selectedRange().length == 0) return;
  cairo_save(cr);
  cairo_translate(cr, -view.bounds().origin.x, -view.bounds().origin.y);
  DrawingKit::setColor(cr, DrawingKit::textSelection());
  for (const Rect& r : textView->selectionRects(textView->selectedRange())) cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

void TextPainter::paintCaret(cairo_t* cr, ui::View& view) {
  const ui::TextView* textView = edited(view);
  if (!textView || textView->selectedRange().length > 0 || !CaretBlink::shows()) return;
  const Rect caret = textView->caretRectForIndex(textView->selectedRange().location);
  cairo_save(cr);
  cairo_translate(cr, -view.bounds().origin.x, -view.bounds().origin.y);
  cairo_rectangle(cr, caret.minX() - 1, caret.minY(), 2, caret.height());
  DrawingKit::setColor(cr, DrawingKit::caretBlue());
  cairo_fill(cr);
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

bool TextPainter::paint(cairo_t* cr, ui::View& view) {
  if (auto* textView = dynamic_cast<ui::TextView*>(&view)) {
    const std::string& text = textView->text();
    if (text.size() <= kLongText) return false;
    Rect b = textView->bounds();
    double contentHeight = std::max(1.0, textView->contentSize().height);
    double fraction = std::clamp((b.minY() - kTextViewInset) / contentHeight, 0.0, 1.0);
    // Start a screen's worth before the estimated place, at a line's start, and draw a few screens.
    std::size_t window = bytesFitting(textView->font(), b.width(), b.height() / textView->font().lineHeight() + 1);
    std::size_t middle = std::size_t(fraction * double(text.size()));
    std::size_t start = middle > window ? middle - window : 0;
    std::size_t lineStart = text.rfind('\n', start);
    start = lineStart == std::string::npos ? 0 : lineStart + 1;
    start = characterStart(text, start);
    std::size_t end = characterStart(text, std::min(text.size(), middle + window));
    std::string shown = text.substr(start, end - start);
    // The part before the window takes the height the model measured for it, as a share of the whole.
    double top = kTextViewInset + contentHeight * double(start) / double(text.size());
    graphics::GraphicsContext context(b.size);
    context.translateCTM(0, top - b.minY());
    context.setFillColor(textView->textColor());
    graphics::StringDrawing::drawInRect(context, shown, Rect(kTextViewInset, 0, b.width() - 2 * kTextViewInset, b.height() + (b.minY() - top) + 200),
                                        textView->font(), graphics::LineBreakMode::WordWrap, textView->textAlignment(),
                                        textView->isolatedStretchesOf(shown));
    context.replay(cr);
    return true;
  }
  return false;
}

}  // namespace platform::display
