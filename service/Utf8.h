#pragma once
// Reading UTF-8 one code point at a time, strictly: the replies must not pass on broken text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrin::service {

class Utf8 {
 public:
  // Length of the well-formed sequence at text[i] (1 to 4) with its code point; 0 when the bytes there
  // are not one (truncated, overlong, a surrogate, beyond U+10FFFF).
  static size_t sequence(std::string_view text, size_t i, uint32_t* codePoint);
  // The text with each maximal ill-formed subsequence replaced by one U+FFFD, as form decoders read it.
  static std::string replacingInvalid(std::string_view text);
};

}  // namespace veltrin::service
