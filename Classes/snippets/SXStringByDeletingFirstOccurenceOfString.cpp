/*
 * Erases the leftmost match from a copy and leaves later ones alone: "abcabc" without "bc" gives
 * "aabc".
 */
#include "SXStringByDeletingFirstOccurenceOfString.h"

namespace veltrin {

std::string SXStringByDeletingFirstOccurenceOfString(const std::string& string, const std::string& target) {
  std::size_t found = target.empty() ? std::string::npos : string.find(target);
  if (found == std::string::npos) return string;
  std::string result = string;
  result.erase(found, target.size());
  return result;
}

}  // namespace veltrin
