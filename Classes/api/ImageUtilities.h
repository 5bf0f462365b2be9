#pragma once
// Camera photos are redrawn upright, no larger than a given side, before they are uploaded.
#include "platform/graphics/Image.h"

namespace veltrin {

// A new upright image whose larger side is at most `maxResolution` pixels (aspect kept, nothing
// rounded until the bitmap is made); an image within the limit keeps its size. An orientation value
// outside the platform's eight is drawn as Up. The null image gives the null image.
platform::graphics::Image scaleAndRotateImage(const platform::graphics::Image& image, float maxResolution);

}  // namespace veltrin
