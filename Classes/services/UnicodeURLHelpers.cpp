/*
 * Cuts a string in two without losing a byte, so joining the pieces gives the input back.
 */
#include "UnicodeURLHelpers.h"

namespace veltrin {

std::array<std::string, 2> UnicodeURL_splitAfterString(std::string_view text, std::string_view separator) {
  std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return {std::string(), std::string(text)};
  // Splitting "ab:cd" at ":" finds 2 and ends at 3, which gives "ab:" and "cd".
  std::size_t end = at + separator.size();
  return {std::string(text.substr(0, end)), std::string(text.substr(end))};
}

std::array<std::string, 2> UnicodeURL_splitBeforeCharactersInSet(std::string_view text, std::string_view characters) {
  std::size_t at = text.find_first_of(characters);
  if (at == std::string_view::npos) return {std::string(text), std::string()};
  return {std::string(text.substr(0, at)), std::string(text.substr(at))};
}

}  // namespace veltrin
