#pragma once
#include <string>

namespace veltrin {

// The program's localised text for `key` (the key itself when no table holds it).
std::string SXLocalizedString(const std::string& key);

}  // namespace veltrin
