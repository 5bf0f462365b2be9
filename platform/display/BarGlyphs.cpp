/*
 * Draws the bar glyphs as cairo paths around the centre of a given rectangle. The two drawing
 * methods take a side `s`, the smallest of the width, the height and a cap, and state points as
 * fractions of it, so a glyph keeps its proportions at any size. They save the context, set
 * colour, line width and round caps, clear the path, pick the shape by item and restore the
 * context. The small shape functions rely on that setup and choose no colour or width themselves.
 * Since y grows downwards, a negative offset from `cy` is above the centre.
 */
#include "platform/display/BarGlyphs.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::display {

using System = ui::BarButtonItem::SystemItem;
using Tab = ui::TabBarItem::SystemItem;

namespace {

void star(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    double radius = i % 2 ? r * 0.45 : r;
    double angle = -M_PI / 2 + i * M_PI / 5;
    double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// Adds to the current path without clearing it, so that callers can gather several triangles into
// one fill; whatever is still in the path is painted with it.
void triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_close_path(cr);
}

// The lens sits up and left of the centre. The handle starts 0.22 s right of and below the lens's
// centre, about 0.31 s away along the diagonal, just outside the ring's radius of 0.3 s.
void magnifier(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_path(cr);
  cairo_arc(cr, cx - s * 0.15, cy - s * 0.15, s * 0.3, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, cx + s * 0.07, cy + s * 0.07);
  cairo_line_to(cr, cx + s * 0.42, cy + s * 0.42);
  cairo_stroke(cr);
}

// Both hands are one path, from twelve down to the centre and out to about four o'clock, so they
// meet in a joined corner.
void clock(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, s * 0.42, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, cx, cy - s * 0.28);
  cairo_line_to(cr, cx, cy);
  cairo_line_to(cr, cx + s * 0.2, cy + s * 0.1);
  cairo_stroke(cr);
}

void book(cairo_t* cr, double cx, double cy, double s) {
  cairo_rectangle(cr, cx - s * 0.35, cy - s * 0.4, s * 0.7, s * 0.8);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - s * 0.2, cy - s * 0.4);
  cairo_line_to(cr, cx - s * 0.2, cy + s * 0.4);
  cairo_stroke(cr);
}

// The head ends at the centre line and the shoulders begin 0.1 s below it. An arc from pi to two
// pi is the upper half of a circle here, and the fill closes it with a flat base.
void person(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy - s * 0.18, s * 0.18, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy + s * 0.42, s * 0.32, M_PI, 2 * M_PI);
  cairo_fill(cr);
}

// The shaft ends at the centre line, where the head's wide base starts.
void downArrow(cairo_t* cr, double cx, double cy, double s) {
  cairo_rectangle(cr, cx - s * 0.1, cy - s * 0.4, s * 0.2, s * 0.4);
  cairo_fill(cr);
  triangle(cr, cx - s * 0.3, cy, cx + s * 0.3, cy, cx, cy + s * 0.35);
  cairo_fill(cr);
}

}  // namespace

std::string BarGlyphs::systemItemTitle(System item) { return ui::BarButtonItem::systemItemTitle(item); }

// The side is capped at 22: a rectangle of 40 by 30 gives a glyph 22 wide, one of 16 by 30 a glyph
// of 16.
void BarGlyphs::drawSystemItem(cairo_t* cr, System item, const Rect& rect, const Color& color) {
  double s = std::min({rect.width(), rect.height(), 22.0});
  double cx = rect.midX(), cy = rect.midY();
  cairo_save(cr);
  DrawingKit::setColor(cr, color);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Saving a cairo context doesn't set its path aside, so one left over from earlier drawing would
  // be painted along with the glyph.
  cairo_new_path(cr);
  switch (item) {
    case System::Add:
      // Both bars go into one fill. They run the same way round, so under cairo's default winding
      // rule the square where they cross is filled, not cut out.
      cairo_rectangle(cr, cx - s * 0.4, cy - s * 0.08, s * 0.8, s * 0.16);
      cairo_rectangle(cr, cx - s * 0.08, cy - s * 0.4, s * 0.16, s * 0.8);
      cairo_fill(cr);
      break;
    case System::Compose:  // a pad with a pencil across it
      cairo_rectangle(cr, cx - s * 0.45, cy - s * 0.3, s * 0.6, s * 0.7);
      cairo_stroke(cr);
      cairo_move_to(cr, cx - s * 0.1, cy + s * 0.15);
      cairo_line_to(cr, cx + s * 0.45, cy - s * 0.4);
      cairo_stroke(cr);
      break;
    case System::Reply:
      triangle(cr, cx - s * 0.45, cy, cx - s * 0.05, cy - s * 0.35, cx - s * 0.05, cy + s * 0.35);
      cairo_fill(cr);
      cairo_move_to(cr, cx - s * 0.05, cy);
      cairo_curve_to(cr, cx + s * 0.3, cy, cx + s * 0.45, cy + s * 0.1, cx + s * 0.45, cy + s * 0.35);
      cairo_stroke(cr);
      break;
    case System::Action:  // a box with an arrow leaving it
      // The outline is left open at its top right corner, where the arrow passes through.
      cairo_move_to(cr, cx - s * 0.2, cy - s * 0.2);
      cairo_line_to(cr, cx - s * 0.4, cy - s * 0.2);
      cairo_line_to(cr, cx - s * 0.4, cy + s * 0.4);
      cairo_line_to(cr, cx + s * 0.4, cy + s * 0.4);
      cairo_line_to(cr, cx + s * 0.4, cy + s * 0.1);
      cairo_stroke(cr);
      cairo_move_to(cr, cx - s * 0.1, cy + s * 0.15);
      cairo_line_to(cr, cx + s * 0.35, cy - s * 0.3);
      cairo_stroke(cr);
      triangle(cr, cx + s * 0.45, cy - s * 0.4, cx + s * 0.1, cy - s * 0.35, cx + s * 0.4, cy - s * 0.05);
      cairo_fill(cr);
      break;
    case System::Organize:  // a folder
      cairo_move_to(cr, cx - s * 0.45, cy - s * 0.3);
      cairo_line_to(cr, cx - s * 0.1, cy - s * 0.3);
      cairo_line_to(cr, cx, cy - s * 0.2);
      cairo_line_to(cr, cx + s * 0.45, cy - s * 0.2);
      cairo_line_to(cr, cx + s * 0.45, cy + s * 0.35);
      cairo_line_to(cr, cx - s * 0.45, cy + s * 0.35);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case System::Bookmarks: book(cr, cx, cy, s); break;
    case System::Search: magnifier(cr, cx, cy, s); break;
    case System::Refresh:
      // The arc runs from -72 to 270 degrees, which leaves a gap of 18 degrees just right of the
      // top; the arrowhead is set there, pointing right.
      cairo_arc(cr, cx, cy, s * 0.35, -M_PI * 0.4, M_PI * 1.5);
      cairo_stroke(cr);
      triangle(cr, cx + s * 0.05, cy - s * 0.55, cx + s * 0.35, cy - s * 0.35, cx + s * 0.05, cy - s * 0.15);
      cairo_fill(cr);
      break;
    case System::Stop:
      cairo_move_to(cr, cx - s * 0.35, cy - s * 0.35);
      cairo_line_to(cr, cx + s * 0.35, cy + s * 0.35);
      cairo_move_to(cr, cx + s * 0.35, cy - s * 0.35);
      cairo_line_to(cr, cx - s * 0.35, cy + s * 0.35);
      cairo_stroke(cr);
      break;
    case System::Camera:
      DrawingKit::roundedRectPath(cr, Rect(cx - s * 0.45, cy - s * 0.25, s * 0.9, s * 0.6), s * 0.1);
      cairo_fill(cr);
      cairo_rectangle(cr, cx - s * 0.15, cy - s * 0.38, s * 0.3, s * 0.15);
      cairo_fill(cr);
      // The lens is white whatever colour was asked for, and has to come after the body, whose
      // fill would cover it.
      DrawingKit::fillCircle(cr, {cx, cy + s * 0.05}, s * 0.17, Color::white());
      break;
    case System::Trash:
      cairo_rectangle(cr, cx - s * 0.3, cy - s * 0.25, s * 0.6, s * 0.65);
      cairo_fill(cr);
      cairo_rectangle(cr, cx - s * 0.4, cy - s * 0.38, s * 0.8, s * 0.08);
      cairo_fill(cr);
      break;
    case System::Play:
      triangle(cr, cx - s * 0.3, cy - s * 0.4, cx + s * 0.4, cy, cx - s * 0.3, cy + s * 0.4);
      cairo_fill(cr);
      break;
    case System::Pause:
      cairo_rectangle(cr, cx - s * 0.3, cy - s * 0.4, s * 0.2, s * 0.8);
      cairo_rectangle(cr, cx + s * 0.1, cy - s * 0.4, s * 0.2, s * 0.8);
      cairo_fill(cr);
      break;
    case System::Rewind:
      // The two triangles share one fill and touch at the centre, the tip of the right one on the
      // base of the left.
      triangle(cr, cx, cy - s * 0.35, cx - s * 0.45, cy, cx, cy + s * 0.35);
      triangle(cr, cx + s * 0.45, cy - s * 0.35, cx, cy, cx + s * 0.45, cy + s * 0.35);
      cairo_fill(cr);
      break;
    case System::FastForward:
      triangle(cr, cx - s * 0.45, cy - s * 0.35, cx, cy, cx - s * 0.45, cy + s * 0.35);
      triangle(cr, cx, cy - s * 0.35, cx + s * 0.45, cy, cx, cy + s * 0.35);
      cairo_fill(cr);
      break;
    case System::PageCurl:
      cairo_move_to(cr, cx - s * 0.45, cy + s * 0.4);
      cairo_curve_to(cr, cx - s * 0.1, cy - s * 0.1, cx + s * 0.2, cy - s * 0.3, cx + s * 0.45, cy - s * 0.4);
      cairo_line_to(cr, cx + s * 0.45, cy + s * 0.4);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    default: break;  // words and spaces draw no glyph
  }
  cairo_restore(cr);
}

// The titles are looked up by the item's number, so their order must follow the enum's: 3 gives
// "Top Rated". A new title needs the bound of 12 raised with it, and a number outside the table
// gives an empty string.
std::string BarGlyphs::tabItemTitle(Tab item) {
  static const char* const titles[] = {"More",     "Favorites", "Featured", "Top Rated", "Recents",     "Contacts",
                                       "History",  "Bookmarks", "Search",   "Downloads", "Most Recent", "Most Viewed"};
  int index = static_cast<int>(item);
  return index >= 0 && index < 12 ? titles[index] : "";
}

// Works like drawSystemItem with a cap of 30 and a thicker line. An item with no case here draws
// nothing.
void BarGlyphs::drawTabItem(cairo_t* cr, Tab item, const Rect& rect, const Color& color) {
  double s = std::min({rect.width(), rect.height(), 30.0});
  double cx = rect.midX(), cy = rect.midY();
  cairo_save(cr);
  DrawingKit::setColor(cr, color);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  switch (item) {
    case Tab::More:
      // Three dots side by side: at s = 30 their centres are 9 apart and their radius is 3.
      for (int i = -1; i <= 1; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + i * s * 0.3, cy, s * 0.1, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      break;
    case Tab::Favorites:
    case Tab::Featured:
    case Tab::TopRated:
      star(cr, cx, cy, s * 0.45);
      // Featured is the outlined star; Favorites and Top Rated share the filled one, so their
      // titles alone tell them apart.
      if (item == Tab::Featured) cairo_stroke(cr); else cairo_fill(cr);
      break;
    case Tab::Recents:
    case Tab::History:
    case Tab::MostRecent: clock(cr, cx, cy, s); break;
    case Tab::Contacts: person(cr, cx, cy, s); break;
    case Tab::Bookmarks: book(cr, cx, cy, s); break;
    case Tab::Search: magnifier(cr, cx, cy, s); break;
    case Tab::Downloads: downArrow(cr, cx, cy, s); break;
    case Tab::MostViewed:
      for (int i = 0; i < 3; ++i) {
        // The bars are 0.14 s high and start 0.28 s apart, so the gaps are as high as the bars:
        // 4.2 each at s = 30.
        cairo_rectangle(cr, cx - s * 0.4, cy - s * 0.35 + i * s * 0.28, s * 0.8, s * 0.14);
      }
      cairo_fill(cr);
      break;
  }
  cairo_restore(cr);
}

}  // namespace platform::display
