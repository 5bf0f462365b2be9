#pragma once
#include <string>

namespace veltrin {

// `string` with the first occurrence of `target` deleted; `string` unchanged when `target` is empty or
// does not occur.
std::string SXStringByDeletingFirstOccurenceOfString(const std::string& string, const std::string& target);

}  // namespace veltrin
