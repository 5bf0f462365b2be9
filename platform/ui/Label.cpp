#include "platform/ui/Label.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/StringDrawing.h"

namespace platform::ui {

using graphics::StringDrawing;

Label::Label() : Label(Rect()) {}

// A label shows what its screen puts behind it (bars, dark panes, cells) unless it is given a colour.
// Its text is laid out across its bounds, so a new size (a turn, a cell's width) lays it out again.
Label::Label(const Rect& frame) : View(frame) {
  setOpaque(false);
  setUserInteractionEnabled(false);
  setContentMode(ContentMode::Redraw);
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  setNeedsDisplay();
}

void Label::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void Label::setHighlightedTextColor(const Color& color) {
  highlightedTextColor_ = color;
  hasHighlightedTextColor_ = true;
}

void Label::setEnabled(bool enabled) {
  enabled_ = enabled;
  setNeedsDisplay();
}

Color Label::currentTextColor() const {
  Color c = highlighted_ && hasHighlightedTextColor_ ? highlightedTextColor_ : textColor_;
  return enabled_ ? c : c.withAlpha(c.alpha() * 0.5);
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  numberOfLines_ = std::max(0, lines);
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  setNeedsDisplay();
}

void Label::setIsolateFinder(graphics::IsolateFinder finder) {
  isolateFinder_ = std::move(finder);
  setNeedsDisplay();
}

graphics::IsolatedStretches Label::isolatedStretchesOf(std::string_view part) const {
  if (!isolateFinder_ || part.empty()) return {};
  return isolateFinder_(part);
}

Rect Label::textRectForBounds(const Rect& bounds, int lines) const {
  if (text_.empty()) return Rect(bounds.origin, Size{0, 0});
  Size limit = bounds.size;
  if (lines > 0) limit.height = std::min(limit.height, font_.lineHeight() * lines);
  Size size;
  if (lines == 1) {
    size = StringDrawing::sizeWithFont(text_, font_, limit.width, lineBreakMode_);
    size.height = std::min(size.height, std::max(limit.height, font_.lineHeight()));
  } else {
    size = StringDrawing::sizeWithFont(text_, font_, limit, lineBreakMode_, isolatedStretchesOf(text_));
  }
  return Rect(bounds.origin, Size{std::min(size.width, bounds.size.width), size.height});
}

namespace {

// The longest start of `text` that `lines` lines of `width` could show (narrow glyphs, four bytes each),
// cut at a character boundary: a label holding megabytes lays out only that.
std::string_view visiblePart(std::string_view text, const Font& font, double width, double lines) {
  double perLine = std::max(1.0, width / std::max(1.0, font.pointSize() * 0.2));
  std::size_t limit = std::size_t(perLine * std::max(1.0, lines) * 4) + 64;
  if (text.size() <= limit) return text;
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  return text.substr(0, limit);
}

}  // namespace

void Label::drawTextInRect(const Rect& rect) {
  auto context = graphics::GraphicsContext::currentContext();
  if (!context || text_.empty()) return;
  double lines = numberOfLines_ > 0 ? numberOfLines_ : rect.size.height / std::max(1.0, font_.lineHeight()) + 1;
  std::string_view shown = visiblePart(text_, font_, rect.size.width, lines);
  Rect ink;
  context->setFillColor(currentTextColor());
  if (shown.size() < text_.size()) {
    Size limit{rect.size.width, std::min(rect.size.height, font_.lineHeight() * lines)};
    const graphics::IsolatedStretches isolated = isolatedStretchesOf(shown);
    Size size = StringDrawing::sizeWithFont(shown, font_, limit, lineBreakMode_, isolated);
    double top = rect.origin.y + std::max(0.0, (rect.size.height - size.height) / 2);
    StringDrawing::drawInRect(*context, shown, Rect(rect.origin.x, top, rect.size.width, size.height), font_,
                              lineBreakMode_, alignment_, isolated, &ink);
  } else {
    Rect textRect = textRectForBounds(rect, numberOfLines_);
    double top = rect.origin.y + std::max(0.0, (rect.size.height - textRect.size.height) / 2);
    Rect target(rect.origin.x, top, rect.size.width, textRect.size.height);
    if (numberOfLines_ == 1 && adjustsFontSize_ && minimumFontSize_ > 0) {
      double actual = font_.pointSize();
      StringDrawing::drawAtPoint(*context, text_, target.origin, rect.size.width, font_, minimumFontSize_, &actual,
                                 lineBreakMode_, graphics::BaselineAdjustment::AlignBaselines, &ink);
    } else {
      StringDrawing::drawInRect(*context, text_, target, font_, lineBreakMode_, alignment_, isolatedStretchesOf(text_),
                                &ink);
    }
  }
  // Measured in the layout just drawn, then carried into the bounds' space by the transform in force.
  if (!ink.isEmpty()) textInk_ = context->ctm().apply(ink);
}

void Label::drawRect(const Rect&) {
  // The ink is found here, where the text was just set, rather than on every frame that draws the label.
  textInk_ = Rect();
  drawTextInRect(bounds());
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  if (numberOfLines_ == 1) return StringDrawing::sizeWithFont(text_, font_);
  Size limit{size.width > 0 ? size.width : 1e6, 1e6};
  if (numberOfLines_ > 0) limit.height = font_.lineHeight() * numberOfLines_;
  return StringDrawing::sizeWithFont(text_, font_, limit, lineBreakMode_, isolatedStretchesOf(text_));
}

}  // namespace platform::ui
