#pragma once
// A 2-D affine transform in the platform's row-vector convention: a point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty). translated/scaled/rotated apply the new step first, then this
// transform, as the platform's transform functions do.
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

namespace platform::graphics {

class AffineTransform {
 public:
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  AffineTransform() = default;
  AffineTransform(double a, double b, double c, double d, double tx, double ty)
      : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}

  static AffineTransform identity() { return {}; }
  static AffineTransform makeTranslation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform makeRotation(double radians);

  // this × other: points go through this first, then through other.
  AffineTransform concat(const AffineTransform& other) const;
  AffineTransform translated(double dx, double dy) const { return makeTranslation(dx, dy).concat(*this); }
  AffineTransform scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
  AffineTransform rotated(double radians) const { return makeRotation(radians).concat(*this); }
  // The identity when the transform cannot be inverted (as the platform answers).
  AffineTransform inverted() const;

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  // The bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const;

  bool isIdentity() const { return *this == AffineTransform(); }
  bool operator==(const AffineTransform&) const = default;
};

}  // namespace platform::graphics
