#pragma once
// Conversions between the tests' UTF-8 literals and the C layer's counted arrays.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Text.h"

namespace veltrin::testing {

inline std::u16string units(const std::string& utf8) { return platform::foundation::text::toUtf16(utf8); }

inline std::vector<uint32_t> codePoints(const std::u32string& text) { return {text.begin(), text.end()}; }

inline std::u32string toU32(const uint32_t* codePoints, int count) {
  return std::u32string(codePoints, codePoints + count);
}

inline std::string utf8(const std::u16string& text) { return platform::foundation::text::fromUtf16(text); }

}  // namespace veltrin::testing
