#pragma once
// The address another start of the program hands over to open a composer holding `text`.
#include <string>

namespace veltrin::testing {

std::string composeAddress(const std::string& text);

}  // namespace veltrin::testing
