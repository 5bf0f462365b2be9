#pragma once
// UTF-8 decoding shared by the text helpers. Each byte that does not start a well-formed sequence
// decodes on its own as U+FFFD, so every input has a defined length in UTF-16 units.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::foundation::text::utf8 {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// Decodes the character at `i` (which must be < s.size()); returns the number of bytes it spans and
// sets `cp`. `valid` tells whether the bytes were well-formed.
inline std::size_t decode(std::string_view s, std::size_t i, char32_t& cp, bool* valid = nullptr) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (valid) *valid = true;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    need = 0;
  }
  bool ok = need > 0 && i + need < s.size();  // the last byte of the sequence is inside `s`
  if (ok) {
    for (std::size_t k = 1; k <= need; ++k) {
      unsigned char b = byte(i + k);
      unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (b < l || b > h) {
        ok = false;
        break;
      }
      value = (value << 6) | (b & 0x3F);
    }
  }
  if (!ok) {
    if (valid) *valid = false;
    cp = ReplacementCharacter;
    return 1;
  }
  cp = value;
  return need + 1;
}

inline std::size_t utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

inline void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline void append(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

}  // namespace platform::foundation::text::utf8
