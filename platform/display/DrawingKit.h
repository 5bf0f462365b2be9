#pragma once
// Small drawing helpers the painters share: rounded shapes, gradients, text through the graphics layer's
// text engine (so sizes match what the view model measures), images, and the standard palette.
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/IsolatedStretches.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextOptions.h"

typedef struct _cairo cairo_t;

namespace platform::ui {
class View;
}

namespace platform::display {

using graphics::Color;
using graphics::Font;
using graphics::Image;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

class DrawingKit {
 public:
  // A view's own rectangle, its origin at the view's top left (where its picture is drawn), and a
  // rectangle of its bounds (a part it lays out) moved there.
  static Rect ownRect(const ui::View& view);
  static Rect toOwn(const ui::View& view, const Rect& rect);
  static void setColor(cairo_t* cr, const Color& color, double alpha = 1);
  static void roundedRectPath(cairo_t* cr, const Rect& rect, double radius);
  static void fillRoundedRect(cairo_t* cr, const Rect& rect, double radius, const Color& color);
  static void strokeRoundedRect(cairo_t* cr, const Rect& rect, double radius, const Color& color, double width = 1);
  // A top-to-bottom gradient between two colours.
  static void fillGradient(cairo_t* cr, const Rect& rect, double radius, const Color& top, const Color& bottom);
  static void fillCircle(cairo_t* cr, Point centre, double radius, const Color& color);
  static void line(cairo_t* cr, Point from, Point to, const Color& color, double width = 1);
  // Text in `rect`, cut by `mode`, aligned; vertically centred when `centreVertically`; its `isolated`
  // stretches read as isolated runs.
  static void text(cairo_t* cr, std::string_view text, const Rect& rect, const Font& font, const Color& color,
                   graphics::TextAlignment alignment = graphics::TextAlignment::Left,
                   graphics::LineBreakMode mode = graphics::LineBreakMode::TailTruncation, bool centreVertically = true,
                   const graphics::IsolatedStretches& isolated = {});
  static double textWidth(std::string_view text, const Font& font, const graphics::IsolatedStretches& isolated = {});
  // The image upright in `rect` (stretchable caps honoured); nothing for the null image.
  static void image(cairo_t* cr, const Image& image, const Rect& rect, double alpha = 1);
  // The image's shape (its alpha) in one colour, at its own size or smaller to fit, centred in `rect`:
  // how bars show the images of their items.
  static void imageMask(cairo_t* cr, const Image& image, const Rect& rect, const Color& color);

  // Bar tints by bar style: default silver, black, black translucent.
  static Color barTint(int barStyle, bool hasTint, const Color& tint);
  // How words and glyphs show on a bar or a bordered bar item filled with `fill`: white on a dark fill;
  // dark grey embossed by a white shadow a point below on a light one, where white would not read.
  struct BarInk {
    Color ink;
    Color shadow;  // clear where none is drawn
    bool onLight = false;
  };
  static BarInk barInk(const Color& fill, bool enabled = true);
  // The ink in `rect`, its shadow first.
  static void barText(cairo_t* cr, std::string_view text, const Rect& rect, const Font& font, const BarInk& ink);
  static void barImageMask(cairo_t* cr, const Image& image, const Rect& rect, const BarInk& ink);
  // A bordered item's fill on a bar of `tint`: the tint, made slate on a light bar so the white titles
  // buttons carry still read.
  static Color borderedFill(const Color& tint);
  // The colour halfway down a bar's gradient of `tint`: what its items are judged against.
  static Color barMiddle(const Color& tint) { return lighter(tint, 0.175); }
  static double relativeLuminance(const Color& color);
  static double contrastRatio(const Color& a, const Color& b);
  static Color lighter(const Color& color, double amount);
  static Color darker(const Color& color, double amount);
  static Color selectionBlue() { return Color(0.02, 0.45, 0.93); }
  // Editable text's caret, and the pale blue behind its selected letters (black letters read on it).
  static Color caretBlue() { return Color(0.26, 0.42, 0.95); }
  static Color textSelection() { return Color(0.70, 0.82, 1.0); }
};

}  // namespace platform::display
