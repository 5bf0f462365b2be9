/*
 * Keeps components within 0..1 at construction and in withAlpha, and lets a colour carry a pattern
 * image, in which case equality looks at image and alpha instead of the components.
 */
#include "platform/graphics/Color.h"

#include <algorithm>

namespace platform::graphics {

namespace {
double unit(double v) { return v >= 0 ? std::min(v, 1.0) : 0.0; }  // NaN becomes 0
}  // namespace

Color::Color(double red, double green, double blue, double alpha)
    : r_(unit(red)), g_(unit(green)), b_(unit(blue)), a_(unit(alpha)) {}

Color Color::fromPatternImage(const Image& image) {
  Color c(0, 0, 0, 1);
  // Copies of the colour share this one immutable image.
  c.pattern_ = std::make_shared<const Image>(image);
  return c;
}

Color Color::withAlpha(double alpha) const {
  Color c = *this;
  c.a_ = unit(alpha);
  return c;
}

bool Color::operator==(const Color& other) const {
  if (isPattern() != other.isPattern()) return false;
  if (isPattern()) return *pattern_ == *other.pattern_ && a_ == other.a_;
  return r_ == other.r_ && g_ == other.g_ && b_ == other.b_ && a_ == other.a_;
}

}  // namespace platform::graphics
