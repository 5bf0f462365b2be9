#pragma once
// Images that ship with the program, found by name in the bundle resources (at the top level or in its
// images folder) and decoded once. A missing or broken file gives the null image, never an error.
#include <string>

#include "platform/graphics/Image.h"

namespace veltrin {

class BundleImages {
 public:
  static platform::graphics::Image named(const std::string& name);
  // Draws the image stretched over (0, 0, width, height) of the current drawing context; nothing when the
  // image or the context is missing.
  static void drawFilling(const std::string& name, double width, double height);
  // Forgets the decoded images (tests that swap the resources folder).
  static void clear();
};

}  // namespace veltrin
