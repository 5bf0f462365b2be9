#pragma once
// Encodes small RGB images as PNG (zlib-compressed, no filtering) for the generated avatars and photos.
#include <cstdint>
#include <functional>
#include <string>

namespace veltrin::service {

class PngWriter {
 public:
  struct Rgb {
    uint8_t r, g, b;
  };
  // The PNG bytes of a width x height image whose pixels come from pixel(x, y).
  static std::string encode(int width, int height, const std::function<Rgb(int x, int y)>& pixel);
};

}  // namespace veltrin::service
