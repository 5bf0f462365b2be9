/*
 * Converts cookie values to and from percent-escaped text.
 */
#include "CookieValueEncoding.h"

#include <algorithm>

#include "platform/foundation/Text.h"

namespace veltrin {

std::string CookieValueEncoding::decodedCookieValue(std::string_view value) {
  // Escapes go first, so "a%2Bb+c" becomes "a b c": the decoded plus is replaced too.
  std::string decoded = platform::foundation::text::replacePercentEscapes(value).value_or(std::string(value));
  std::replace(decoded.begin(), decoded.end(), '+', ' ');
  return decoded;
}

std::string CookieValueEncoding::encodedCookieValue(std::string_view value) {
  return platform::foundation::text::addPercentEscapes(value);
}

}  // namespace veltrin
