/*
 * A side may be negative, in which case the rectangle reaches left or up from its origin. The
 * edge, width and height accessors answer for the area covered whatever the signs, while the
 * stored fields keep the signs they were given.
 */
#pragma once
// A rectangle: origin and size, with the few helpers the drawing code needs.
#include <algorithm>

#include "platform/graphics/Point.h"
#include "platform/graphics/Size.h"

namespace platform::graphics {

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point o, Size s) : origin(o), size(s) {}
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return size.width < 0 ? -size.width : size.width; }
  double height() const { return size.height < 0 ? -size.height : size.height; }
  // A negative side still covers an area, so it does not count as empty.
  bool isEmpty() const { return size.width == 0 || size.height == 0; }
  // The right and bottom edges are outside, so rectangles that share an edge do not both hold a
  // point on it.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  Rect standardized() const { return Rect(minX(), minY(), width(), height()); }
  Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  // Insetting by more than half a side turns it negative: 0 to 10 inset by 6 gives origin 6, width
  // -2.
  Rect insetBy(double dx, double dy) const {
    Rect r = standardized();
    return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
  }

  bool operator==(const Rect&) const = default;
};

}  // namespace platform::graphics
