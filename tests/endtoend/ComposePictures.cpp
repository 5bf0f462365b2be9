/*
 * Draws repeatable test pictures, moves them through image files and compares images pixel by
 * pixel. attachedFormOf puts a file through readImageFile and the composer's own resizeImage, so
 * samePixels can hold the result against an attached image. meanDifference measures closeness
 * where exact equality is too strict, as after lossy JPEG coding.
 */
#include "ComposePictures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Classes/compose/ComposeView.h"

namespace veltrin::endtoend {

using platform::graphics::Image;

Image makePicture(int width, int height, unsigned seed) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  unsigned state = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Unsigned arithmetic wraps, so one seed and size give the same noise, 0 to 31, on every
      // run.
      state = state * 1103515245u + 12345u;
      const unsigned noise = (state >> 16) & 31;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
      // The divisor is at least 1, so a one-pixel width does not divide by zero. With width 101,
      // seed 2 and noise 0, x = 100 gives 255 + 74 = 329, which wraps to 73.
      p[0] = static_cast<std::uint8_t>((x * 255 / std::max(1, width - 1) + seed * 37 + noise) & 255);
      p[1] = static_cast<std::uint8_t>((y * 255 / std::max(1, height - 1) + seed * 91) & 255);
      p[2] = static_cast<std::uint8_t>(((x / 16 + y / 16) % 2 ? 200 : 40) + noise);
      p[3] = 255;
    }
  }
  return Image::fromRGBA(width, height, rgba.data());
}

bool writeJPEG(const Image& picture, const std::string& path) {
  auto bytes = picture.encodeJPEG(0.9);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

Image readImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  platform::foundation::Data bytes((std::istreambuf_iterator<char>(in)), {});
  // A file that cannot be opened yields no bytes and so a null image too.
  return bytes.empty() ? Image() : Image::decode(bytes);
}

Image attachedFormOf(const std::string& path) {
  Image image = readImageFile(path);
  return image.isNull() ? image : ComposeView::resizeImage(image);
}

bool samePixels(const Image& a, const Image& b) {
  return !a.isNull() && !b.isNull() && a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
         a.upright().rgba() == b.upright().rgba();
}

double meanDifference(const Image& a, const Image& b) {
  // Null images also give -1, which no real mean can be.
  if (a.isNull() || b.isNull() || a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
  auto left = a.upright().rgba();
  auto right = b.upright().rgba();
  double total = 0;
  std::size_t channels = 0;
  for (std::size_t i = 0; i < left.size(); ++i) {
    // Skips alpha, every fourth byte.
    if (i % 4 == 3) continue;
    total += std::abs(int(left[i]) - int(right[i]));
    ++channels;
  }
  return channels ? total / static_cast<double>(channels) : 0;
}

}  // namespace veltrin::endtoend
