/*
 * Draws named marks by looking up a drawing function in a table and running it in a unit square
 * mapped onto the caller's box. Coordinates and line widths are fractions of that square with y
 * growing downward, and the colour is the source the caller has set. Helpers either only add to
 * the current path or also fill or stroke it, which empties it, so their order matters. paint
 * saves and restores the context around each shape, so fill rules, caps and joins don't leak. Some
 * shapes erase with the clear operator, which also removes whatever was already on the target
 * there.
 */
#include "GlyphPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace veltrin::tools {

namespace {

using Shape = std::function<void(cairo_t*, bool filled, bool plus)>;

// Strokes everything added to the path since the last fill or stroke, then empties it. The width
// scales with the mark: 0.1 in a 40 pixel square is 4 pixels.
void strokeWidth(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Only adds an open path. The first point is a move, so earlier pieces stay separate and can share
// one stroke.
void polyline(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (auto [x, y] : points) {
    if (first) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
    first = false;
  }
}

// One straight stroke's path, from (x1, y1) to (x2, y2).
void line(cairo_t* cr, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
}

// Fills at once, together with anything still in the path, so callers finish earlier pieces first.
void triangle(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3) {
  polyline(cr, {{x1, y1}, {x2, y2}, {x3, y3}});
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Adds the circle without painting it. The new sub-path prevents a line from the current point to
// the start of the arc.
void circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

// As y grows downward, the upward form has its tip at 0.32 and its ends at 0.66. dy shifts the
// whole mark so that two can be stacked.
void chevron(cairo_t* cr, double dy, bool up) {
  double tip = up ? 0.32 : 0.68, ends = up ? 0.66 : 0.34;
  polyline(cr, {{0.18, ends + dy}, {0.5, tip + dy}, {0.82, ends + dy}});
  strokeWidth(cr, 0.14);
}

// Smaller figures keep their feet at 0.92 and shrink toward them: at scale 0.8 the head's centre
// moves from 0.3 down to 0.36. The shoulder curve only gets three quarters of the way to top, so
// at scale 1 it peaks at 0.65, clear of the head that ends at 0.47.
void person(cairo_t* cr, double cx, double scale) {
  circle(cr, cx, 0.3 * scale + (1 - scale) * 0.6, 0.17 * scale);
  cairo_fill(cr);
  double top = 0.56 * scale + (1 - scale) * 0.6, bottom = 0.92;
  cairo_move_to(cr, cx - 0.34 * scale, bottom);
  cairo_curve_to(cr, cx - 0.34 * scale, top, cx + 0.34 * scale, top, cx + 0.34 * scale, bottom);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Ten corners, 36 degrees apart, alternate between the outer and inner radius, starting straight
// up. The centre is at 0.54 because the top point reaches 0.07 and the lower points only about
// 0.92, which balances the space above and below.
void star(cairo_t* cr, bool filled) {
  for (int i = 0; i < 10; ++i) {
    double r = i % 2 == 0 ? 0.47 : 0.2;
    double angle = -M_PI / 2 + i * M_PI / 5;
    double x = 0.5 + r * std::cos(angle), y = 0.54 + r * std::sin(angle);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  if (filled) {
    cairo_fill(cr);
  } else {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    strokeWidth(cr, 0.09);
  }
}

// The tail starts 0.02 inside the body so no seam shows, and it hangs 0.2 below h whatever the
// size. Callers must leave that room: y 0.12 and h 0.58 end at 0.9.
void bubble(cairo_t* cr, double x, double y, double w, double h) {
  GlyphPainter::roundedRect(cr, x, y, w, h, std::min(w, h) * 0.3);
  cairo_fill(cr);
  triangle(cr, x + w * 0.2, y + h - 0.02, x + w * 0.12, y + h + 0.2, x + w * 0.45, y + h - 0.02);
}

// Built on the first call and then shared by knows and paint, so a new entry here is enough for
// both. Only "star" reads filled and only "bookmark" reads plus; the others ignore the flags.
const std::map<std::string, Shape>& shapes() {
  static const std::map<std::string, Shape> table = {
      {"reply",
       [](cairo_t* cr, bool, bool) {
         triangle(cr, 0.44, 0.14, 0.06, 0.44, 0.44, 0.74);
         // The shaft starts inside the filled head, which hides its square end.
         cairo_move_to(cr, 0.36, 0.44);
         cairo_curve_to(cr, 0.72, 0.44, 0.9, 0.56, 0.9, 0.88);
         strokeWidth(cr, 0.16);
       }},
      {"star", [](cairo_t* cr, bool filled, bool) { star(cr, filled); }},
      {"retweet",
       [](cairo_t* cr, bool, bool) {
         polyline(cr, {{0.16, 0.6}, {0.16, 0.3}, {0.7, 0.3}});
         strokeWidth(cr, 0.12);
         triangle(cr, 0.66, 0.14, 0.92, 0.3, 0.66, 0.46);
         // The second half is the first turned half way round the centre, each point (x, y)
         // becoming (1 - x, 1 - y), so change both together.
         polyline(cr, {{0.84, 0.4}, {0.84, 0.7}, {0.3, 0.7}});
         strokeWidth(cr, 0.12);
         triangle(cr, 0.34, 0.54, 0.08, 0.7, 0.34, 0.86);
       }},
      {"bubble", [](cairo_t* cr, bool, bool) { bubble(cr, 0.06, 0.12, 0.88, 0.58); }},
      {"envelope",
       [](cairo_t* cr, bool, bool) {
         cairo_rectangle(cr, 0.08, 0.2, 0.84, 0.6);
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
         strokeWidth(cr, 0.09);
         polyline(cr, {{0.1, 0.24}, {0.5, 0.56}, {0.9, 0.24}});
         strokeWidth(cr, 0.09);
       }},
      {"translate",
       [](cairo_t* cr, bool, bool) {
         GlyphPainter::roundedRect(cr, 0.06, 0.06, 0.5, 0.5, 0.08);
         strokeWidth(cr, 0.08);
         polyline(cr, {{0.18, 0.46}, {0.31, 0.16}, {0.44, 0.46}});
         line(cr, 0.23, 0.36, 0.39, 0.36);
         strokeWidth(cr, 0.07);
         GlyphPainter::roundedRect(cr, 0.44, 0.44, 0.5, 0.5, 0.08);
         cairo_fill(cr);
         cairo_save(cr);
         // The lines are erased from the solid box, letting the background through.
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         for (double y : {0.58, 0.69, 0.8}) {
           line(cr, 0.54, y, 0.84, y);
         }
         // The stroke must come before the restore: the path would survive it, but the clear
         // operator would not.
         strokeWidth(cr, 0.06);
         cairo_restore(cr);
       }},
      {"trash",
       [](cairo_t* cr, bool, bool) {
         line(cr, 0.14, 0.22, 0.86, 0.22);
         strokeWidth(cr, 0.09);
         cairo_rectangle(cr, 0.38, 0.08, 0.24, 0.12);
         strokeWidth(cr, 0.07);
         // The can is left open at the top, where the separately stroked lid sits.
         polyline(cr, {{0.22, 0.3}, {0.28, 0.92}, {0.72, 0.92}, {0.78, 0.3}});
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
         strokeWidth(cr, 0.09);
         for (double x : {0.41, 0.59}) {
           line(cr, x, 0.4, x, 0.8);
         }
         strokeWidth(cr, 0.06);
       }},
      {"thread",
       [](cairo_t* cr, bool, bool) {
         bubble(cr, 0.04, 0.06, 0.56, 0.34);
         GlyphPainter::roundedRect(cr, 0.4, 0.56, 0.56, 0.34, 0.1);
         strokeWidth(cr, 0.08);
         line(cr, 0.46, 0.42, 0.6, 0.56);
         strokeWidth(cr, 0.06);
       }},
      {"chevron-up", [](cairo_t* cr, bool, bool) { chevron(cr, 0, true); }},
      {"chevron-down", [](cairo_t* cr, bool, bool) { chevron(cr, 0, false); }},
      {"gap",
       [](cairo_t* cr, bool, bool) {
         // The two tips land at 0.5 and 0.84, leaving a space between the arrows.
         chevron(cr, -0.18, false);
         chevron(cr, 0.16, false);
       }},
      {"dot",
       [](cairo_t* cr, bool, bool) {
         circle(cr, 0.5, 0.5, 0.34);
         cairo_fill(cr);
       }},
      {"pin",
       [](cairo_t* cr, bool, bool) {
         // The outline and the inner circle run the same way round, so the default winding rule
         // would fill the hole.
         cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
         cairo_move_to(cr, 0.5, 0.96);
         cairo_curve_to(cr, 0.3, 0.7, 0.18, 0.56, 0.18, 0.38);
         // From pi to 2 pi passes over the top, since y grows downward. It starts at 0.5 - 0.32 =
         // 0.18, exactly where the curve before it ended.
         cairo_arc(cr, 0.5, 0.38, 0.32, M_PI, 2 * M_PI);
         cairo_curve_to(cr, 0.82, 0.56, 0.7, 0.7, 0.5, 0.96);
         cairo_close_path(cr);
         circle(cr, 0.5, 0.38, 0.12);
         cairo_fill(cr);
       }},
      {"photo",
       [](cairo_t* cr, bool, bool) {
         GlyphPainter::roundedRect(cr, 0.06, 0.16, 0.88, 0.68, 0.06);
         strokeWidth(cr, 0.08);
         triangle(cr, 0.14, 0.76, 0.4, 0.42, 0.62, 0.76);
         triangle(cr, 0.46, 0.76, 0.66, 0.52, 0.86, 0.76);
         circle(cr, 0.7, 0.34, 0.08);
         cairo_fill(cr);
       }},
      {"clip",
       [](cairo_t* cr, bool, bool) {
         line(cr, 0.62, 0.34, 0.62, 0.72);
         cairo_arc_negative(cr, 0.5, 0.72, 0.12, 0, M_PI);
         cairo_line_to(cr, 0.38, 0.22);
         // Cairo draws a line from the current point to the start of an arc. Here that start, 0.56
         // - 0.18 = 0.38, is already the current point, so the wire stays one unbroken path.
         cairo_arc(cr, 0.56, 0.22, 0.18, M_PI, 2 * M_PI);
         cairo_line_to(cr, 0.74, 0.76);
         // This bend passes underneath, from x 0.74 to x 0.26.
         cairo_arc(cr, 0.5, 0.76, 0.24, 0, M_PI);
         cairo_line_to(cr, 0.26, 0.36);
         cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
         strokeWidth(cr, 0.08);
       }},
      {"note",
       [](cairo_t* cr, bool, bool) {
         for (auto [x, y] : {std::pair{0.28, 0.8}, std::pair{0.72, 0.7}}) {
           cairo_save(cr);
           cairo_translate(cr, x, y);
           cairo_scale(cr, 1.3, 1.0);
           circle(cr, 0, 0, 0.11);
           // The path keeps the stretch it was built with, so the fill after the restore still
           // gives an ellipse, 0.143 by 0.11 in radius.
           cairo_restore(cr);
           cairo_fill(cr);
         }
         line(cr, 0.41, 0.8, 0.41, 0.2);
         line(cr, 0.85, 0.7, 0.85, 0.1);
         strokeWidth(cr, 0.07);
         // The slanted beam is filled last and covers the upper ends of both stems.
         polyline(cr, {{0.38, 0.16}, {0.88, 0.06}, {0.88, 0.2}, {0.38, 0.3}});
         cairo_close_path(cr);
         cairo_fill(cr);
       }},
      {"person", [](cairo_t* cr, bool, bool) { person(cr, 0.5, 1.0); }},
      {"people",
       [](cairo_t* cr, bool, bool) {
         // Order matters: the rear figure is drawn first, then a space is erased from it, then the
         // front figure goes on top.
         person(cr, 0.66, 0.8);
         cairo_save(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         cairo_translate(cr, -0.16, 0.02);
         // With the shift the erased circle is centred at (0.34, 0.32) with radius 0.23. The front
         // head at (0.34, 0.3) has radius 0.17, so a rim of at least 0.04 stays clear around it.
         circle(cr, 0.5, 0.3, 0.23);
         cairo_fill(cr);
         cairo_restore(cr);
         cairo_save(cr);
         cairo_translate(cr, -0.16, 0);
         person(cr, 0.5, 1.0);
         cairo_restore(cr);
       }},
      {"hash",
       [](cairo_t* cr, bool, bool) {
         for (double x : {0.38, 0.66}) {
           // The uprights lean by 0.06. All four bars share one stroke, so translucent ink doesn't
           // darken where they cross.
           line(cr, x, 0.1, x - 0.06, 0.9);
         }
         for (double y : {0.36, 0.64}) {
           line(cr, 0.12, y, 0.88, y);
         }
         strokeWidth(cr, 0.1);
       }},
      {"shrink",
       [](cairo_t* cr, bool, bool) {
         line(cr, 0.04, 0.5, 0.3, 0.5);
         line(cr, 0.96, 0.5, 0.7, 0.5);
         strokeWidth(cr, 0.1);
         // The heads cover the ends of the shafts, and their tips stop 0.03 short of the edges of
         // the middle line.
         triangle(cr, 0.26, 0.32, 0.44, 0.5, 0.26, 0.68);
         triangle(cr, 0.74, 0.32, 0.56, 0.5, 0.74, 0.68);
         line(cr, 0.5, 0.16, 0.5, 0.84);
         strokeWidth(cr, 0.06);
       }},
      {"gear",
       [](cairo_t* cr, bool, bool) {
         cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
         const int teeth = 8;
         // Each tooth takes four points, two on the outer radius and two on the inner, so 8 teeth
         // make 32 points 11.25 degrees apart.
         for (int i = 0; i < teeth * 4; ++i) {
           double r = (i % 4 == 0 || i % 4 == 1) ? 0.47 : 0.36;
           double angle = (i + 0.5) * 2 * M_PI / (teeth * 4);
           double x = 0.5 + r * std::cos(angle), y = 0.5 + r * std::sin(angle);
           if (i == 0) cairo_move_to(cr, x, y);
           else cairo_line_to(cr, x, y);
         }
         cairo_close_path(cr);
         // The circle runs the same way round as the teeth, and the even-odd rule set above turns
         // it into a hole.
         circle(cr, 0.5, 0.5, 0.15);
         cairo_fill(cr);
       }},
      {"pencil",
       [](cairo_t* cr, bool, bool) {
         cairo_save(cr);
         cairo_translate(cr, 0.5, 0.5);
         // After this turn the negative x direction points to the lower left, where the tip ends
         // up. Body and tip are 0.04 apart, from -0.26 to -0.3.
         cairo_rotate(cr, -M_PI / 4);
         cairo_rectangle(cr, -0.26, -0.1, 0.62, 0.2);
         cairo_fill(cr);
         triangle(cr, -0.3, -0.1, -0.46, 0, -0.3, 0.1);
         cairo_restore(cr);
       }},
      {"ticks",
       [](cairo_t* cr, bool, bool) {
         cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
         polyline(cr, {{0.06, 0.52}, {0.24, 0.72}, {0.58, 0.28}});
         // The second tick begins just right of the first one's long arm, so it looks tucked
         // behind it. Both go into one stroke, which keeps the ink even.
         polyline(cr, {{0.38, 0.6}, {0.48, 0.72}, {0.92, 0.28}});
         strokeWidth(cr, 0.1);
       }},
      {"arrow-up",
       [](cairo_t* cr, bool, bool) {
         // Built from fills only, since paint may stretch this mark unevenly. The shaft starts at
         // 0.42, inside the head whose base is at 0.48.
         cairo_rectangle(cr, 0.38, 0.42, 0.24, 0.5);
         cairo_fill(cr);
         triangle(cr, 0.1, 0.48, 0.5, 0.06, 0.9, 0.48);
       }},
      {"arrow-down",
       [](cairo_t* cr, bool, bool) {
         // The shaft ends at 0.04 + 0.54 = 0.58, past the base of the head at 0.52, so the two
         // join without a seam.
         cairo_rectangle(cr, 0.36, 0.04, 0.28, 0.54);
         cairo_fill(cr);
         triangle(cr, 0.06, 0.52, 0.5, 0.96, 0.94, 0.52);
       }},
      {"list",
       [](cairo_t* cr, bool, bool) {
         for (double y : {0.22, 0.5, 0.78}) {
           circle(cr, 0.12, y, 0.07);
           cairo_fill(cr);
           line(cr, 0.3, y, 0.92, y);
           strokeWidth(cr, 0.1);
         }
       }},
      {"bookmark",
       [](cairo_t* cr, bool, bool plus) {
         // The ribbon moves left to make room for the plus, and then spans 0.12 to 0.64.
         double shift = plus ? -0.12 : 0;
         polyline(cr, {{0.24 + shift, 0.06}, {0.76 + shift, 0.06}, {0.76 + shift, 0.94}, {0.5 + shift, 0.72},
                       {0.24 + shift, 0.94}});
         cairo_close_path(cr);
         cairo_fill(cr);
         if (plus) {
           cairo_save(cr);
           cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
           // The cleared disc starts at x 0.54 and bites into the ribbon. The plus reaches 0.14
           // from its centre, so it stays separate from the ribbon inside the 0.22 radius.
           circle(cr, 0.76, 0.3, 0.22);
           cairo_fill(cr);
           cairo_restore(cr);
           line(cr, 0.62, 0.3, 0.9, 0.3);
           line(cr, 0.76, 0.16, 0.76, 0.44);
           strokeWidth(cr, 0.09);
         }
       }},
      {"clock",
       [](cairo_t* cr, bool, bool) {
         circle(cr, 0.5, 0.5, 0.42);
         strokeWidth(cr, 0.09);
         polyline(cr, {{0.5, 0.22}, {0.5, 0.5}, {0.72, 0.6}});
         cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
         strokeWidth(cr, 0.08);
       }},
      {"magnifier",
       [](cairo_t* cr, bool, bool) {
         circle(cr, 0.42, 0.42, 0.27);
         strokeWidth(cr, 0.1);
         // The handle starts within the thickness of the rim, so no gap shows between them.
         line(cr, 0.62, 0.62, 0.9, 0.9);
         cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
         strokeWidth(cr, 0.15);
       }},
      {"trend",
       [](cairo_t* cr, bool, bool) {
         polyline(cr, {{0.06, 0.06}, {0.06, 0.94}, {0.94, 0.94}});
         strokeWidth(cr, 0.06);
         polyline(cr, {{0.14, 0.78}, {0.38, 0.5}, {0.56, 0.64}, {0.8, 0.3}});
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
         strokeWidth(cr, 0.09);
         triangle(cr, 0.68, 0.22, 0.94, 0.1, 0.88, 0.38);
       }},
      {"bars",
       [](cairo_t* cr, bool, bool) {
         // All three bars stand on 0.92, so y plus height must stay at that sum when one is
         // changed.
         cairo_rectangle(cr, 0.1, 0.56, 0.2, 0.36);
         cairo_rectangle(cr, 0.4, 0.32, 0.2, 0.6);
         cairo_rectangle(cr, 0.7, 0.08, 0.2, 0.84);
         cairo_fill(cr);
       }},
      {"film",
       [](cairo_t* cr, bool, bool) {
         // Rectangles inside the first become holes under this rule. They must not overlap one
         // another, as an overlap would be filled again.
         cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
         cairo_rectangle(cr, 0.1, 0.08, 0.8, 0.84);
         cairo_rectangle(cr, 0.3, 0.18, 0.4, 0.28);
         cairo_rectangle(cr, 0.3, 0.54, 0.4, 0.28);
         // Gives five holes on each side, at 0.14, 0.3, 0.46, 0.62 and 0.78.
         for (double y = 0.14; y < 0.86; y += 0.16) {
           cairo_rectangle(cr, 0.14, y, 0.08, 0.08);
           cairo_rectangle(cr, 0.78, y, 0.08, 0.08);
         }
         cairo_fill(cr);
       }},
      {"map",
       [](cairo_t* cr, bool, bool) {
         // Three folded panels with a route knocked out of them.
         polyline(cr, {{0.06, 0.18}, {0.36, 0.08}, {0.64, 0.18}, {0.94, 0.08}, {0.94, 0.8}, {0.64, 0.9},
                       {0.36, 0.8}, {0.06, 0.9}});
         cairo_close_path(cr);
         cairo_fill(cr);
         cairo_save(cr);
         cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
         for (double x : {0.36, 0.64}) {
           // The folds lie at different heights, so each crease has its own ends, 0.02 inside the
           // edge of the sheet: 0.1 to 0.78 on the left and 0.2 to 0.88 on the right.
           line(cr, x, x < 0.5 ? 0.1 : 0.2, x, x < 0.5 ? 0.78 : 0.88);
         }
         strokeWidth(cr, 0.025);
         polyline(cr, {{0.14, 0.66}, {0.4, 0.46}, {0.6, 0.6}, {0.86, 0.36}});
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
         strokeWidth(cr, 0.05);
         cairo_restore(cr);
       }},
      {"house",
       [](cairo_t* cr, bool, bool) {
         triangle(cr, 0.04, 0.5, 0.5, 0.08, 0.96, 0.5);
         cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
         // The walls overlap the roof by 0.04. The roof has already been filled on its own, so the
         // even-odd rule cuts out only the door, which shares the base line at 0.92.
         cairo_rectangle(cr, 0.18, 0.46, 0.64, 0.46);
         cairo_rectangle(cr, 0.42, 0.62, 0.16, 0.3);
         cairo_fill(cr);
       }},
      {"at",
       [](cairo_t* cr, bool, bool) {
         circle(cr, 0.5, 0.5, 0.16);
         strokeWidth(cr, 0.09);
         line(cr, 0.66, 0.34, 0.66, 0.6);
         cairo_curve_to(cr, 0.66, 0.72, 0.86, 0.72, 0.9, 0.56);
         // Going backward from 0.15 to 0.35 sweeps nearly the whole circle, about 349 degrees.
         // Cairo adds a short line from the end of the curve to the start of the arc.
         cairo_arc_negative(cr, 0.5, 0.5, 0.42, 0.15, 0.35);
         strokeWidth(cr, 0.09);
       }},
  };
  return table;
}

}  // namespace

// Only adds the path; the caller fills or strokes it. The arcs run clockwise from the top right
// and cairo draws the straight sides between them. A radius of 20 in a box 10 high becomes 5,
// which gives round ends.
void GlyphPainter::roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

bool GlyphPainter::knows(const std::string& shape) { return shapes().contains(shape); }

// An unknown shape draws nothing and reports nothing, so callers that care ask knows first. Both w
// and h must be positive, because cairo rejects a zero scale and leaves the context in an error
// state.
void GlyphPainter::paint(cairo_t* cr, const std::string& shape, bool filled, bool plus, double x, double y, double w,
                         double h) {
  auto it = shapes().find(shape);
  if (it == shapes().end()) return;
  cairo_save(cr);
  // Long arrows fill their tall box; every other mark keeps its proportions in a centred square.
  if (shape == "arrow-down" || shape == "arrow-up") {
    cairo_translate(cr, x, y);
    cairo_scale(cr, w, h);
  } else {
    double side = std::min(w, h);
    // In a 40 by 20 box the side is 20 and the mark starts 10 from the left.
    cairo_translate(cr, x + (w - side) / 2, y + (h - side) / 2);
    cairo_scale(cr, side, side);
  }
  it->second(cr, filled, plus);
  cairo_restore(cr);
}

}  // namespace veltrin::tools
