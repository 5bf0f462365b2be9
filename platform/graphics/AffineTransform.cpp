/*
 * Composes and inverts affine maps as plain values; concat is the base that translated, scaled and
 * rotated share, while mapping a rectangle goes through the point overload.
 */
#include "platform/graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace platform::graphics {

AffineTransform AffineTransform::makeRotation(double radians) {
  double s = std::sin(radians);
  double co = std::cos(radians);
  return {co, s, -s, co, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
  return {a * o.a + b * o.c,           a * o.b + b * o.d,           c * o.a + d * o.c,
          c * o.b + d * o.d,           tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  // A zero or non-finite determinant gives no usable quotients. A scale by 2 with tx = 10 has det
  // = 4 and inverts to a scale by 0.5 with tx = -5.
  if (det == 0 || !std::isfinite(det)) return {};
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
  // Rotation or shear can make any corner the extreme one, so all four are mapped.
  Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
  double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const Point& p : corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace platform::graphics
