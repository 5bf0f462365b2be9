#pragma once
// The pictures the composer scenarios pick, made the same way on both sides of the pipe: the parent writes
// one as a JPEG file for the child's image picker, and each side can tell whether an image it sees is the
// picture the composer attached.
#include <string>

#include "platform/graphics/Image.h"

namespace veltrin::endtoend {

// A picture with detail everywhere (so its PNG is not trivially small), different for each seed.
platform::graphics::Image makePicture(int width, int height, unsigned seed);
// Writes `picture` as a JPEG file; false when it cannot.
bool writeJPEG(const platform::graphics::Image& picture, const std::string& path);
// The image in a file, null when the file does not decode.
platform::graphics::Image readImageFile(const std::string& path);
// What the composer attaches for a picked file: the decoded image, upright and at most 800 pixels a side.
platform::graphics::Image attachedFormOf(const std::string& path);
// Same size and every pixel the same.
bool samePixels(const platform::graphics::Image& a, const platform::graphics::Image& b);
// The mean difference of the colour channels (0-255) of two images of one size; -1 when the sizes differ.
double meanDifference(const platform::graphics::Image& a, const platform::graphics::Image& b);

}  // namespace veltrin::endtoend
