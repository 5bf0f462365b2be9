#pragma once
// Test images made at run time: solid-colour quadrants whose corners are easy to tell apart, and JPEGs
// carrying an EXIF orientation.
#include <cstdint>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace graphics_fixtures {

using platform::graphics::Image;

inline const Image::RGBA kRed{255, 0, 0, 255};
inline const Image::RGBA kGreen{0, 255, 0, 255};
inline const Image::RGBA kBlue{0, 0, 255, 255};
inline const Image::RGBA kWhite{255, 255, 255, 255};

// Top left red, top right green, bottom left blue, bottom right white.
Image quadrants(int width, int height);
Image solid(int width, int height, Image::RGBA colour);
// A JPEG of `image` with an APP1 EXIF block whose orientation tag is `exifOrientation` (1–8).
platform::foundation::Data jpegWithExif(const Image& image, int exifOrientation, bool bigEndian = false);
// Colours match within a tolerance for lossy codecs.
bool near(Image::RGBA a, Image::RGBA b, int tolerance = 40);

}  // namespace graphics_fixtures

namespace graphics_fixtures {
// A GIF of `width` × `height` whose palette index at (x, y) is `pixel(x, y)`; palette: 0 red, 1 green,
// 2 blue, 3 white. `transparentIndex` ≥ 0 adds a graphics control block marking that index transparent.
platform::foundation::Data gif(int width, int height, int (*pixel)(int x, int y), int transparentIndex,
                               bool interlaced, int screenWidth = 0, int screenHeight = 0);
}  // namespace graphics_fixtures
