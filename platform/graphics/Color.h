/*
 * Keeps a colour as four doubles and a shared pointer, so it is cheap to copy by value. The greys
 * go through fromWhite(), which puts one number in red, green and blue, while the pointer alone
 * tells a pattern from a plain colour.
 */
#pragma once
// A colour: RGBA components from 0 to 1, or a pattern image that fills by tiling.
#include <memory>

#include "platform/graphics/Image.h"

namespace platform::graphics {

class Color {
 public:
  Color() = default;  // clear
  Color(double red, double green, double blue, double alpha = 1.0);

  static Color fromRGBA(double red, double green, double blue, double alpha = 1.0) { return {red, green, blue, alpha}; }
  static Color fromWhite(double white, double alpha = 1.0) { return {white, white, white, alpha}; }
  static Color fromPatternImage(const Image& image);

  static Color black() { return fromWhite(0); }
  static Color white() { return fromWhite(1); }
  static Color gray() { return fromWhite(0.5); }
  static Color lightGray() { return fromWhite(2.0 / 3.0); }
  static Color darkGray() { return fromWhite(1.0 / 3.0); }
  static Color clear() { return fromWhite(0, 0); }
  static Color red() { return {1, 0, 0}; }
  static Color green() { return {0, 1, 0}; }
  static Color blue() { return {0, 0, 1}; }

  double redComponent() const { return r_; }
  double greenComponent() const { return g_; }
  double blueComponent() const { return b_; }
  double alpha() const { return a_; }
  Color withAlpha(double alpha) const;

  bool isPattern() const { return pattern_ != nullptr; }
  // The null image for a plain colour.
  Image patternImage() const { return pattern_ ? *pattern_ : Image(); }

  bool operator==(const Color& other) const;

 private:
  // All zeros make a default-constructed colour transparent black.
  double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
  // Null for a plain colour. Copies of a pattern colour share one image, and const keeps it from
  // being changed through any of them.
  std::shared_ptr<const Image> pattern_;
};

}  // namespace platform::graphics
