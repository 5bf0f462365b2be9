#pragma once
// Percent-encoding as OAuth 1.0a defines it (RFC 3986 unreserved characters kept) and form decoding.
#include <string>
#include <utility>
#include <vector>

namespace veltrin::service {

class PercentEncoding {
 public:
  // Every byte other than A-Z a-z 0-9 - . _ ~ becomes %XX with upper-case hex digits.
  static std::string encode(const std::string& text);
  // Replaces %XX escapes (a malformed escape stays as it is); '+' becomes a space when asked.
  static std::string decode(const std::string& text, bool plusAsSpace);
  // Splits "a=1&b=2" into decoded pairs, in order; a piece without "=" gives an empty value.
  static std::vector<std::pair<std::string, std::string>> parseForm(const std::string& text, bool plusAsSpace);
};

}  // namespace veltrin::service
