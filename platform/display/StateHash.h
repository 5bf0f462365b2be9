#pragma once
// A running hash of the model values a view's drawing depends on; a cached drawing is reused only while
// the hash stays the same.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

namespace platform::display {

class StateHash {
 public:
  StateHash& add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (value >> (i * 8)) & 0xff;
      hash_ *= 1099511628211ull;
    }
    return *this;
  }
  StateHash& add(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return add(bits);
  }
  StateHash& add(int value) { return add(std::uint64_t(std::int64_t(value))); }
  StateHash& add(bool value) { return add(std::uint64_t(value)); }
  StateHash& add(std::string_view text) {
    add(std::uint64_t(text.size()));
    for (unsigned char c : text) {
      hash_ ^= c;
      hash_ *= 1099511628211ull;
    }
    return *this;
  }
  StateHash& add(const graphics::Color& c) {
    add(c.redComponent()).add(c.greenComponent()).add(c.blueComponent()).add(c.alpha());
    return add(c.patternImage());
  }
  // An image by identity: copies share their pixels, so the pixel store's address names it.
  StateHash& add(const graphics::Image& image) {
    add(std::uint64_t(reinterpret_cast<std::uintptr_t>(image.isNull() ? nullptr : image.premultipliedPixels())));
    return add(int(image.orientation())).add(image.leftCapWidth()).add(image.topCapHeight());
  }
  StateHash& add(const graphics::Rect& r) { return add(r.origin.x).add(r.origin.y).add(r.size.width).add(r.size.height); }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 1469598103934665603ull;
};

}  // namespace platform::display
