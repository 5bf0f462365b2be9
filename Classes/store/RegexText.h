#pragma once
// Crossing between the UTF-8 texts of the system and the UTF-16 units ICU matches on. Ill-formed
// UTF-8 becomes one U+FFFD per maximal ill-formed subsequence, as everywhere else in the system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/umachine.h>

namespace veltrin::rx {

class RegexText {
 public:
  // Converts into `out` (resized to fit); returns the number of UTF-16 units, or -1 when the text
  // is too long for ICU (INT_MAX bytes or more).
  static int32_t toUtf16(std::string_view utf8, std::u16string& out);
  static std::string toUtf8(const UChar* units, std::size_t length);
  static void appendUtf8(std::string& out, const UChar* units, std::size_t length);
  static std::size_t utf16Length(std::string_view utf8);
  // Byte offset in `utf8` where UTF-16 unit `utf16Index` starts (clamped to the end).
  static std::size_t utf8Offset(std::string_view utf8, std::size_t utf16Index);
};

}  // namespace veltrin::rx
