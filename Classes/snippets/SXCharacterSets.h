#pragma once
// The platform's character sets the engine tests characters against.
#include <string_view>

namespace veltrin::sxchars {

bool isLetter(char32_t c);            // letters and marks
bool isDecimalDigit(char32_t c);
bool isAlphanumeric(char32_t c);      // letters, marks and numbers
bool isWhitespaceOrNewline(char32_t c);
// The code point at UTF-16 index `i` (a lone surrogate stands for itself).
char32_t codePointAt(std::u16string_view s, std::size_t i);

}  // namespace veltrin::sxchars
