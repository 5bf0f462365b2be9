/*
 * Draws shapes, text and images onto a cairo context, and works out the colours that stay readable
 * on a bar. Shapes replace the current path and set their own source, so they need nothing from
 * the call before. Text and whole images are recorded in a GraphicsContext and replayed onto
 * cairo, while masks go to cairo directly. The bar helpers build on these: barInk weighs a fill's
 * contrast, and barText and barImageMask draw with the ink it gives.
 */
#include "platform/display/DrawingKit.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/View.h"

namespace platform::display {

Rect DrawingKit::ownRect(const ui::View& view) { return Rect(0, 0, view.bounds().width(), view.bounds().height()); }

// With bounds that start at y 100, a part at y 130 lands at y 30.
Rect DrawingKit::toOwn(const ui::View& view, const Rect& rect) {
  return rect.offsetBy(-view.bounds().origin.x, -view.bounds().origin.y);
}

using graphics::GraphicsContext;
using graphics::StringDrawing;

// The two alphas multiply: a colour at 0.6 drawn with 0.5 shows at 0.3.
void DrawingKit::setColor(cairo_t* cr, const Color& color, double alpha) {
  cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(),
                        color.alpha() * alpha);
}

void DrawingKit::roundedRectPath(cairo_t* cr, const Rect& r, double radius) {
  Rect rect = r.standardized();
  // Held between 0 and half the shorter side, so the corner arcs cannot overlap: radius 30 on a
  // 100 by 20 rectangle becomes 10.
  radius = std::max(0.0, std::min(radius, std::min(rect.width(), rect.height()) / 2));
  cairo_new_path(cr);
  if (radius <= 0) {
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    return;
  }
  double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
  // With y growing downwards these angles run clockwise from the top right corner. cairo_arc joins
  // each arc to the end of the one before, which draws the straight sides.
  cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void DrawingKit::fillRoundedRect(cairo_t* cr, const Rect& rect, double radius, const Color& color) {
  roundedRectPath(cr, rect, radius);
  setColor(cr, color);
  cairo_fill(cr);
}

void DrawingKit::strokeRoundedRect(cairo_t* cr, const Rect& rect, double radius, const Color& color, double width) {
  // A stroke lies half on each side of its path, so the path moves in by half the width to keep
  // the outer edge on the rectangle.
  roundedRectPath(cr, rect.insetBy(width / 2, width / 2), radius);
  setColor(cr, color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void DrawingKit::fillGradient(cairo_t* cr, const Rect& rect, double radius, const Color& top, const Color& bottom) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, rect.minY(), 0, rect.maxY());
  cairo_pattern_add_color_stop_rgba(pattern, 0, top.redComponent(), top.greenComponent(), top.blueComponent(),
                                    top.alpha());
  cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.redComponent(), bottom.greenComponent(),
                                    bottom.blueComponent(), bottom.alpha());
  roundedRectPath(cr, rect, radius);
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  // The context holds its own reference to the pattern as its source; this gives back only the one
  // from its creation.
  cairo_pattern_destroy(pattern);
}

void DrawingKit::fillCircle(cairo_t* cr, Point centre, double radius, const Color& color) {
  // Without a fresh path, cairo_arc would first draw a line from wherever the last path ended.
  cairo_new_path(cr);
  cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * M_PI);
  setColor(cr, color);
  cairo_fill(cr);
}

void DrawingKit::line(cairo_t* cr, Point from, Point to, const Color& color, double width) {
  cairo_new_path(cr);
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
  setColor(cr, color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void DrawingKit::text(cairo_t* cr, std::string_view text, const Rect& rect, const Font& font, const Color& color,
                      graphics::TextAlignment alignment, graphics::LineBreakMode mode, bool centreVertically,
                      const graphics::IsolatedStretches& isolated) {
  if (text.empty() || rect.width() <= 0 || rect.height() <= 0) return;
  Rect target = rect;
  if (centreVertically) {
    // Measured with the same mode and stretches as it is drawn with, so the centring fits the
    // result. Text 20 high in a rectangle 50 high starts 15 down; text too tall starts at the top.
    Size size = StringDrawing::sizeWithFont(text, font, rect.size, mode, isolated);
    target = Rect(rect.minX(), rect.minY() + std::max(0.0, (rect.height() - size.height) / 2), rect.width(),
                  std::min(rect.height(), size.height));
  }
  // The recording shares the caller's coordinates, so its size reaches to the rectangle's far
  // corner and not just its width and height.
  GraphicsContext context(Size{rect.maxX(), rect.maxY()});
  context.setFillColor(color);
  StringDrawing::drawInRect(context, text, target, font, mode, alignment, isolated);
  context.replay(cr);
}

double DrawingKit::textWidth(std::string_view text, const Font& font, const graphics::IsolatedStretches& isolated) {
  return StringDrawing::sizeWithFont(text, font, isolated).width;
}

void DrawingKit::imageMask(cairo_t* cr, const Image& image, const Rect& rect, const Color& color) {
  if (image.isNull() || rect.width() <= 0 || rect.height() <= 0) return;
  Image upright = image.upright();
  Size s = upright.size();
  cairo_surface_t* surface = upright.surface();
  if (!surface || s.width <= 0 || s.height <= 0) return;
  // Shrinks but never enlarges: a 40 by 20 image in a 30 by 30 rectangle gets 0.75 and shows as 30
  // by 15.
  double scale = std::min(1.0, std::min(rect.width() / s.width, rect.height() / s.height));
  cairo_save(cr);
  cairo_translate(cr, rect.midX() - s.width * scale / 2, rect.midY() - s.height * scale / 2);
  // The surface is measured in pixels and the size in points. At 80 pixels for 40 points and a
  // scale of 0.75, each pixel takes 0.375.
  cairo_scale(cr, scale * s.width / std::max(1, upright.pixelWidth()), scale * s.height / std::max(1, upright.pixelHeight()));
  setColor(cr, color);
  cairo_mask_surface(cr, surface, 0, 0);
  cairo_restore(cr);
}

void DrawingKit::image(cairo_t* cr, const Image& image, const Rect& rect, double alpha) {
  if (image.isNull() || rect.width() <= 0 || rect.height() <= 0) return;
  GraphicsContext context(Size{rect.maxX(), rect.maxY()});
  if (alpha < 1) context.setAlpha(alpha);
  context.drawImage(image, rect);
  context.replay(cr);
}

Color DrawingKit::barTint(int barStyle, bool hasTint, const Color& tint) {
  if (hasTint) return tint;
  if (barStyle == 1) return Color::fromWhite(0.1);
  if (barStyle == 2) return Color::fromWhite(0, 0.6);
  return Color(0.78, 0.8, 0.82);
}

namespace {

const Color kDarkBarInk = Color(0.27, 0.29, 0.32);

// Undoes the sRGB curve, as luminance has to be summed from linear light.
double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

double DrawingKit::relativeLuminance(const Color& c) {
  return 0.2126 * linearChannel(c.redComponent()) + 0.7152 * linearChannel(c.greenComponent()) +
         0.0722 * linearChannel(c.blueComponent());
}

// The order of the colours does not matter. Equal colours give 1, black and white 21.
double DrawingKit::contrastRatio(const Color& a, const Color& b) {
  double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// On the default silver the dark ink has a contrast of about 5.5 and white about 1.6, so dark wins
// even against 1.25 times white's. The change comes at a fill luminance near 0.34. Disabled ink
// and its shadow both fade to 0.4 of their strength.
DrawingKit::BarInk DrawingKit::barInk(const Color& fill, bool enabled) {
  double alpha = enabled ? 1 : 0.4;
  // A translucent fill is judged by its own colour: black translucent stays dark.
  Color opaque(fill.redComponent(), fill.greenComponent(), fill.blueComponent());
  // White stays unless the dark ink reads clearly better: mid-tone bars keep their white words.
  if (contrastRatio(opaque, kDarkBarInk) > 1.25 * contrastRatio(opaque, Color::white()))
    return {kDarkBarInk.withAlpha(alpha), Color::fromWhite(1, 0.7 * alpha), true};
  return {Color::fromWhite(1, alpha), Color::clear(), false};
}

// Darkening by 0.45 keeps 0.55 of each channel: silver's 0.8 becomes 0.44. Tints that already take
// white ink pass unchanged.
Color DrawingKit::borderedFill(const Color& tint) { return barInk(tint).onLight ? darker(tint, 0.45) : tint; }

void DrawingKit::barText(cairo_t* cr, std::string_view words, const Rect& rect, const Font& font, const BarInk& ink) {
  // The shadow goes first so the ink covers it where they overlap; on dark fills it is clear and
  // skipped.
  if (ink.shadow.alpha() > 0)
    text(cr, words, rect.offsetBy(0, 1), font, ink.shadow, graphics::TextAlignment::Center);
  text(cr, words, rect, font, ink.ink, graphics::TextAlignment::Center);
}

void DrawingKit::barImageMask(cairo_t* cr, const Image& picture, const Rect& rect, const BarInk& ink) {
  if (ink.shadow.alpha() > 0) imageMask(cr, picture, rect.offsetBy(0, 1), ink.shadow);
  imageMask(cr, picture, rect, ink.ink);
}

// Moves each channel by a share of its distance to white: 0.2 by 0.5 gives 0.6. Alpha stays, and
// the amount is meant to lie between 0 and 1.
Color DrawingKit::lighter(const Color& c, double amount) {
  return Color(c.redComponent() + (1 - c.redComponent()) * amount, c.greenComponent() + (1 - c.greenComponent()) * amount,
               c.blueComponent() + (1 - c.blueComponent()) * amount, c.alpha());
}

// Scales towards black: amount 0 changes nothing, 1 gives black with the same alpha.
Color DrawingKit::darker(const Color& c, double amount) {
  return Color(c.redComponent() * (1 - amount), c.greenComponent() * (1 - amount), c.blueComponent() * (1 - amount),
               c.alpha());
}

}  // namespace platform::display
