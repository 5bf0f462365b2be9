/*
 * Classifies code points by their Unicode general category, using ICU, and joins UTF-16 surrogate
 * pairs.
 */
#include "SXCharacterSets.h"

#include <unicode/uchar.h>

namespace veltrin::sxchars {

bool isLetter(char32_t c) { return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0; }

bool isDecimalDigit(char32_t c) { return u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER; }

bool isAlphanumeric(char32_t c) {
  return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isWhitespaceOrNewline(char32_t c) {
  // These are control characters or line and paragraph separators, which the space-separator
  // category below leaves out.
  if (c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029)
    return true;
  return u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

// `i` must be below s.size(). Either half of a pair gives the whole character: D83D DE00 yields
// 0x10000 + 0xF400 + 0x200 = 0x1F600.
char32_t codePointAt(std::u16string_view s, std::size_t i) {
  char16_t u = s[i];
  if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
    return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
  if (u >= 0xDC00 && u <= 0xDFFF && i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF)
    return 0x10000 + ((char32_t(s[i - 1]) - 0xD800) << 10) + (u - 0xDC00);
  return u;
}

}  // namespace veltrin::sxchars
