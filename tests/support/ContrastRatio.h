#pragma once
// How well a text colour reads on a background: the ratio of their relative luminances (1 to 21), as the
// screen gallery's look checks measure it. Alpha is ignored.
#include <algorithm>
#include <cmath>

#include "platform/graphics/Color.h"

namespace veltrin::testing {

inline double relativeLuminance(double red, double green, double blue) {
  auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

inline double relativeLuminance(const platform::graphics::Color& color) {
  return relativeLuminance(color.redComponent(), color.greenComponent(), color.blueComponent());
}

inline double contrastRatio(double luminanceA, double luminanceB) {
  return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

inline double contrastRatio(const platform::graphics::Color& a, const platform::graphics::Color& b) {
  return contrastRatio(relativeLuminance(a), relativeLuminance(b));
}

}  // namespace veltrin::testing
