#pragma once
// A point in user space (points; y grows downward in the drawing contexts unless a transform flips it).

namespace platform::graphics {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

}  // namespace platform::graphics
