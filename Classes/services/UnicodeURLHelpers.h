#pragma once
// String splitting used when an address is taken apart to convert its host.
#include <array>
#include <string>
#include <string_view>

namespace veltrin {

// The text up to and including the first `separator`, and the rest; {"", text} when it does not occur.
std::array<std::string, 2> UnicodeURL_splitAfterString(std::string_view text, std::string_view separator);
// The text before its first byte that is one of `characters` (ASCII), and the rest from that byte;
// {text, ""} when there is none.
std::array<std::string, 2> UnicodeURL_splitBeforeCharactersInSet(std::string_view text, std::string_view characters);

}  // namespace veltrin
