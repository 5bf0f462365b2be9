#pragma once
// Encoding and decoding of cookie values: percent escapes as UTF-8, and "+" read as a space.
#include <string>
#include <string_view>

namespace veltrin {

class CookieValueEncoding {
 public:
  // Percent escapes replaced (UTF-8), then every "+" made a space; the text as it is when an escape is bad.
  static std::string decodedCookieValue(std::string_view value);
  // Percent escapes added for UTF-8 (a space becomes %20; a plus sign stays).
  static std::string encodedCookieValue(std::string_view value);
};

}  // namespace veltrin
