#pragma once
// The pixel store behind Image: premultiplied native-endian ARGB words (the rasteriser's own format),
// never changed after it is filled, so images share it freely across threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace platform::graphics {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are stored as B, G, R, A bytes");

struct Image::Raster {
  int width = 0;
  int height = 0;
  // Set once by Image::named before the raster is shared.
  std::string bundleName;

  Raster(int w, int h)
      : width(w), height(h), filled_(true), pixels_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}
  // A raster whose pixels `fill` writes the first time anything reads them (a bundle image is decoded
  // when it is first drawn, not when a screen names it); until then it holds only its size.
  Raster(int w, int h, std::function<void(std::vector<std::uint32_t>&)> fill)
      : width(w), height(h), fill_(std::move(fill)) {}
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  ~Raster();

  std::vector<std::uint32_t>& pixels() {
    fillOnce();
    return pixels_;
  }
  const std::vector<std::uint32_t>& pixels() const {
    fillOnce();
    return pixels_;
  }
  bool pixelsInMemory() const { return filled_.load(std::memory_order_acquire); }

  cairo_surface_t* surface() const;

 private:
  void fillOnce() const;

  mutable std::once_flag fillOnce_;
  mutable std::atomic<bool> filled_{false};
  mutable std::function<void(std::vector<std::uint32_t>&)> fill_;
  mutable std::vector<std::uint32_t> pixels_;
  mutable std::once_flag surfaceOnce_;
  mutable cairo_surface_t* surface_ = nullptr;
};

inline foundation::Error imageError(Image::ErrorCode code, const std::string& description) {
  return foundation::Error(kImageErrorDomain, code, description);
}

inline void setImageError(foundation::Error* error, Image::ErrorCode code, const std::string& description) {
  if (error) *error = imageError(code, description);
}

// Checks a raster size against the limits (and the rasteriser's own 32767-pixel side limit).
bool checkRasterSize(long long width, long long height, const Image::Limits& limits, foundation::Error* error);

inline std::uint32_t premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto mul = [a](std::uint32_t c) { std::uint32_t t = c * a + 128; return (t + (t >> 8)) >> 8; };
  return (std::uint32_t(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

inline Image::RGBA unpremultiply(std::uint32_t p) {
  std::uint8_t a = p >> 24;
  if (a == 0) return {};
  auto div = [a](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
  return {div((p >> 16) & 0xFF), div((p >> 8) & 0xFF), div(p & 0xFF), a};
}

}  // namespace platform::graphics
