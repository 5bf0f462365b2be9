#pragma once
// The bundle's icons as vector marks, one family per meaning (reply arrow, star, retweet loop, speech
// bubble, envelope, ...), drawn in a unit square so one shape serves every size.
#include <string>

typedef struct _cairo cairo_t;

namespace veltrin::tools {

class GlyphPainter {
 public:
  static bool knows(const std::string& shape);
  // Fills and strokes `shape` with the context's current source inside the box (x, y, w, h). `filled`
  // gives the solid form of an outlined mark (star); `plus` adds a "+" (bookmark).
  static void paint(cairo_t* cr, const std::string& shape, bool filled, bool plus, double x, double y, double w,
                    double h);
  // A rounded rectangle as a new sub-path (the radius kept within half the sides).
  static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
};

}  // namespace veltrin::tools
