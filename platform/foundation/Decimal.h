#pragma once
// A number whose exact text is kept (the JSON reader's decimal numbers): "12345678901234567890". A text of
// up to 31 bytes, which holds any 64-bit integer, is kept in place, so reading an id allocates nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace platform::foundation {

class Decimal {
 public:
  Decimal() { bytes_[kTag] = 0; }
  Decimal(std::string_view text);
  Decimal(const std::string& text) : Decimal(std::string_view(text)) {}
  Decimal(const char* text) : Decimal(std::string_view(text)) {}
  Decimal(const Decimal& other) : Decimal(other.text()) {}
  Decimal(Decimal&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTag] = 0;
  }
  Decimal& operator=(const Decimal& other);
  Decimal& operator=(Decimal&& other) noexcept;
  ~Decimal() {
    if (outside()) delete[] outsideData();
  }

  std::string_view text() const {
    if (!outside()) return std::string_view(bytes_, bytes_[kTag]);
    std::size_t size;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return std::string_view(outsideData(), size);
  }

  bool operator==(const Decimal& other) const { return text() == other.text(); }
  friend std::ostream& operator<<(std::ostream& out, const Decimal& decimal);

 private:
  // The last byte is the in-place length, or kOutside when the first bytes hold the text's address and size.
  static constexpr std::size_t kTag = 31;
  static constexpr char kOutside = -1;

  bool outside() const { return bytes_[kTag] == kOutside; }
  char* outsideData() const {
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }

  alignas(8) char bytes_[32];
};

}  // namespace platform::foundation
