#pragma once
// Measuring and drawing plain strings in one font, as the toolkit's string drawing does. Sizes are in
// whole points (rounded up); a line is the font's line height high. Drawing uses the context's fill
// colour and records a DrawText entry; every call returns the size it measured or drew. Where `isolated`
// stretches are given, they read as isolated runs (a status's tags, names and links as typed). A call given
// `ink` puts there what it draws inks, in the context's user space: the glyphs whole, past the rectangle
// where they reach beyond it (a descender, a mark below, a letter's overhang); empty without text.
#include <string_view>

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/IsolatedStretches.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextOptions.h"

namespace platform::graphics {

class StringLayout;

class StringDrawing {
 public:
  // One line at its natural width (line breaks count as blanks).
  static Size sizeWithFont(std::string_view text, const Font& font, const IsolatedStretches& isolated = {});
  // One line within `width`, cut by `mode`.
  static Size sizeWithFont(std::string_view text, const Font& font, double width, LineBreakMode mode);
  // As many lines as fit in `constrainedSize` (at least one), wrapped or truncated by `mode`.
  static Size sizeWithFont(std::string_view text, const Font& font, Size constrainedSize,
                           LineBreakMode mode = LineBreakMode::WordWrap, const IsolatedStretches& isolated = {});
  // One line within `width`; the font shrinks down to `minFontSize` before `mode` cuts the text. The size
  // used goes to `actualFontSize` when given.
  static Size sizeWithFont(std::string_view text, const Font& font, double minFontSize, double* actualFontSize,
                           double width, LineBreakMode mode);

  static Size drawAtPoint(GraphicsContext& context, std::string_view text, Point point, const Font& font);
  static Size drawAtPoint(GraphicsContext& context, std::string_view text, Point point, double width,
                          const Font& font, LineBreakMode mode);
  static Size drawAtPoint(GraphicsContext& context, std::string_view text, Point point, double width,
                          const Font& font, double minFontSize, double* actualFontSize, LineBreakMode mode,
                          BaselineAdjustment adjustment, Rect* ink = nullptr);
  static Size drawInRect(GraphicsContext& context, std::string_view text, const Rect& rect, const Font& font,
                         LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left,
                         const IsolatedStretches& isolated = {}, Rect* ink = nullptr);

  // The layout a recorded DrawText entry is drawn with, and what the entry inks (as `ink` above), in the
  // space it was recorded in.
  static StringLayout layoutOf(const DrawCommand& text);
  static Rect inkOf(const DrawCommand& text);

  // The font size that fits `text` on one line of `width`, no smaller than `minFontSize`.
  static double fittingFontSize(std::string_view text, const Font& font, double minFontSize, double width);
  // The number of lines a box `height` high holds (at least one).
  static int linesFitting(const Font& font, double height);
};

}  // namespace platform::graphics
