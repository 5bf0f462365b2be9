#pragma once
// Draws one image of the bundle from its recipe. The same entry always gives the same pixels and the
// same PNG bytes: textures are seeded from the image's name, and nothing depends on time or machine.
#include <cstdint>
#include <vector>

#include "ImageRecipe.h"
#include "ResourceManifest.h"

typedef struct _cairo_surface cairo_surface_t;

namespace veltrin::tools {

class ImagePainter {
 public:
  // A new ARGB surface of the entry's size holding the image (the caller destroys it).
  static cairo_surface_t* draw(const ManifestEntry& entry, const ImageRecipe& recipe);
  static std::vector<std::uint8_t> encodePNG(cairo_surface_t* surface);
  // The colour marks take in the entry's look: light on dark for the dark look, dark on light for the light.
  static RecipeColor inkFor(const ManifestEntry& entry, const ImageRecipe& recipe);
};

}  // namespace veltrin::tools
