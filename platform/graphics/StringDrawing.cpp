/*
 * Each call builds a temporary StringLayout to measure its text. The drawing calls paint nothing
 * themselves: they measure, record a DrawText entry in the context and return the size. Later
 * layoutOf rebuilds the layout from that entry alone, so what is recorded must lead to the same
 * layout that was measured.
 */
#include "platform/graphics/StringDrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/StringLayout.h"

namespace platform::graphics {

int StringDrawing::linesFitting(const Font& font, double height) {
  double lineHeight = font.lineHeight();
  // Written as negated comparisons so that NaN also ends here, with one line.
  if (!(lineHeight > 0) || !(height > 0)) return 1;
  // The small addend keeps a height that rounding left just under a whole number of lines from
  // losing one. With 20-point lines, a height of 59 holds two and 60 holds three.
  double lines = std::floor(height / lineHeight + 1e-9);
  // StringLayout takes 0 as unlimited; returning here also keeps huge or infinite heights out of
  // the int conversion.
  if (lines >= 1e6) return 0;  // no practical limit
  return std::max(1, int(lines));
}

Size StringDrawing::sizeWithFont(std::string_view text, const Font& font, const IsolatedStretches& isolated) {
  // Width 0 sets no limit, so the word wrap mode has nothing to wrap.
  return StringLayout(text, font, 0, LineBreakMode::WordWrap, 1, true, isolated).size();
}

Size StringDrawing::sizeWithFont(std::string_view text, const Font& font, double width, LineBreakMode mode) {
  return StringLayout(text, font, width, mode, 1, true).size();
}

Size StringDrawing::sizeWithFont(std::string_view text, const Font& font, Size constrainedSize, LineBreakMode mode,
                                 const IsolatedStretches& isolated) {
  return StringLayout(text, font, constrainedSize.width, mode, linesFitting(font, constrainedSize.height), false,
                      isolated)
      .size();
}

double StringDrawing::fittingFontSize(std::string_view text, const Font& font, double minFontSize, double width) {
  double size = font.pointSize();
  double natural = StringLayout(text, font, 0, LineBreakMode::Clip, 1, true).naturalWidth();
  // The size is kept when the width is not positive, the text already fits, or the minimum leaves
  // no room to shrink.
  if (!(width > 0) || natural <= width || !(minFontSize < size)) return size;
  double floorSize = std::max(minFontSize, 0.0);
  // Widths scale with the size (no hinting), so the proportional size nearly always fits at once.
  double candidate = std::max(floorSize, size * width / natural);
  // A candidate still too wide drops by half a point and is laid out again. The floor is returned
  // unmeasured, so the text may still overflow there. Text 200 wide at size 20 starts at 15 for a
  // width of 150, or at 16 if that is the minimum.
  for (int step = 0; step < 64 && candidate > floorSize; ++step) {
    if (StringLayout(text, font.withSize(candidate), 0, LineBreakMode::Clip, 1, true).naturalWidth() <= width) break;
    candidate = std::max(floorSize, candidate - 0.5);
  }
  return candidate;
}

Size StringDrawing::sizeWithFont(std::string_view text, const Font& font, double minFontSize, double* actualFontSize,
                                 double width, LineBreakMode mode) {
  double size = fittingFontSize(text, font, minFontSize, width);
  if (actualFontSize) *actualFontSize = size;
  return StringLayout(text, font.withSize(size), width, mode, 1, true).size();
}

namespace {

DrawCommand textCommand(const GraphicsContext& context, std::string_view text, const Rect& rect, const Font& font,
                        LineBreakMode mode, bool singleLine) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::DrawText;
  // The entry keeps its own copy, since the caller's view may not outlive the call.
  c.text = std::string(text);
  c.rect = rect;
  c.font = font;
  c.value = font.pointSize();
  c.lineBreakMode = mode;
  c.singleLine = singleLine;
  c.color = context.fillColor();
  return c;
}

Rect inkIn(const StringLayout& layout, const DrawCommand& c) {
  return layout.inkRect(c.rect.origin, c.alignment, c.rect.width());
}

// The size a drawing call returns (as `measure` finds it) and, where `ink` is asked for, what its entry `c`
// inks. An entry whose rectangle has no negative side is laid out for drawing as it is for measuring, so
// one layout gives both.
template <typename Measure>
Size measuredAndInked(const DrawCommand& c, Rect* ink, Measure measure) {
  if (!ink) return measure();
  // Measuring passes a negative side on as it is, which means no width limit or a single line,
  // while layoutOf uses its absolute value. The two layouts can differ, so each is made
  // separately.
  if (c.rect.size.width < 0 || c.rect.size.height < 0) {
    *ink = StringDrawing::inkOf(c);
    return measure();
  }
  const StringLayout drawn = StringDrawing::layoutOf(c);
  *ink = inkIn(drawn, c);
  return drawn.size();
}

}  // namespace

// The font is used as recorded, already shrunk where shrinking applied; the entry's value and
// minimum size play no part.
StringLayout StringDrawing::layoutOf(const DrawCommand& c) {
  const int maxLines = c.singleLine ? 1 : linesFitting(c.font, c.rect.height());
  return StringLayout(c.text, c.font, c.rect.width(), c.lineBreakMode, maxLines, c.singleLine, c.isolated);
}

Rect StringDrawing::inkOf(const DrawCommand& c) { return inkIn(layoutOf(c), c); }

Size StringDrawing::drawAtPoint(GraphicsContext& context, std::string_view text, Point point, const Font& font) {
  Size size = sizeWithFont(text, font);
  // The zero width makes layoutOf lay the line out without a limit, as it was measured.
  context.record(textCommand(context, text, Rect(point, Size{0, size.height}), font, LineBreakMode::WordWrap, true));
  return size;
}

Size StringDrawing::drawAtPoint(GraphicsContext& context, std::string_view text, Point point, double width,
                                const Font& font, LineBreakMode mode) {
  Size size = sizeWithFont(text, font, width, mode);
  context.record(textCommand(context, text, Rect(point, Size{width, size.height}), font, mode, true));
  return size;
}

Size StringDrawing::drawAtPoint(GraphicsContext& context, std::string_view text, Point point, double width,
                                const Font& font, double minFontSize, double* actualFontSize, LineBreakMode mode,
                                BaselineAdjustment adjustment, Rect* ink) {
  double actual = fittingFontSize(text, font, minFontSize, width);
  if (actualFontSize) *actualFontSize = actual;
  Font used = font.withSize(actual);
  Point top = point;
  // Shrunk text moves down to stay on the full-size baseline: ascenders of 16 and 12 shift it by
  // 4. Centring instead shifts it by half the difference in line height.
  if (adjustment == BaselineAdjustment::AlignBaselines) top.y += font.ascender() - used.ascender();
  if (adjustment == BaselineAdjustment::AlignCenters) top.y += (font.lineHeight() - used.lineHeight()) / 2;
  // One line: the layout does not depend on the rectangle's height, which is the size found.
  DrawCommand c = textCommand(context, text, Rect(top, Size{width, 0}), used, mode, true);
  const Size size = measuredAndInked(c, ink, [&] { return sizeWithFont(text, used, width, mode); });
  c.rect.size.height = size.height;
  // The value becomes the size asked for, while the entry's font keeps the size used.
  c.value = font.pointSize();
  c.minFontSize = minFontSize;
  c.baselineAdjustment = adjustment;
  context.record(std::move(c));
  return size;
}

Size StringDrawing::drawInRect(GraphicsContext& context, std::string_view text, const Rect& rect, const Font& font,
                               LineBreakMode mode, TextAlignment alignment, const IsolatedStretches& isolated,
                               Rect* ink) {
  DrawCommand c = textCommand(context, text, rect, font, mode, false);
  // Alignment and isolated stretches must be set before measuring, because the ink is worked out
  // from the entry itself.
  c.alignment = alignment;
  c.isolated = isolated;
  const Size size = measuredAndInked(c, ink, [&] { return sizeWithFont(text, font, rect.size, mode, isolated); });
  context.record(std::move(c));
  return size;
}

}  // namespace platform::graphics
