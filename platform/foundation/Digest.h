#pragma once
// The platform's SHA-1 digest (over OpenSSL).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::foundation {

class Digest {
 public:
  using SHA1Bytes = std::array<std::uint8_t, 20>;

  static SHA1Bytes sha1(const void* data, std::size_t size);
  static SHA1Bytes sha1(std::string_view data) { return sha1(data.data(), data.size()); }
  // 40 lower-case hexadecimal characters.
  static std::string sha1Hex(std::string_view data);
  static std::string hex(const std::uint8_t* bytes, std::size_t size);
};

}  // namespace platform::foundation
