/*
 * Rebuilds the address in one pass, copying the text between matches unchanged; the overload for
 * decoded text delegates to it.
 */
#include "Classes/store/AvatarURL.h"

namespace veltrin {

std::string biggerAvatarURL(std::string_view url) {
  static constexpr std::string_view kSmall = "_normal";
  static constexpr std::string_view kLarge = "_bigger";
  std::string result;
  result.reserve(url.size());
  std::size_t start = 0;
  for (std::size_t found = url.find(kSmall); found != std::string_view::npos; found = url.find(kSmall, start)) {
    result.append(url.substr(start, found - start)).append(kLarge);
    // Continues behind the match: for "a_normal.png" that is index 8, leaving ".png" for the final
    // append.
    start = found + kSmall.size();
  }
  result.append(url.substr(start));
  return result;
}

DecodedText biggerAvatarURL(const DecodedText& url) {
  if (!url.hasText()) return {};
  return DecodedText(biggerAvatarURL(std::string_view(url.text())));
}

}  // namespace veltrin
