/*
 * Converts text between UTF-8 and the UTF-16 that ICU works on, and maps a position in one to the
 * other. Both converters copy the leading ASCII part unit by unit and hand only the remainder to
 * ICU. The length and offset functions decode without building a string and count an ill-formed
 * sequence as one unit, the width of the single U+FFFD the conversion writes for it.
 */
#include "Classes/store/RegexText.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>

namespace veltrin::rx {

int32_t RegexText::toUtf16(std::string_view utf8, std::u16string& out) {
  if (utf8.size() >= static_cast<std::size_t>(INT_MAX)) return -1;
  const auto size = static_cast<int32_t>(utf8.size());
  // UTF-16 needs no more units than UTF-8 has bytes, so this is room enough: two bytes of "é"
  // become one unit, four of an emoji become two.
  out.resize(utf8.size());
  // Tweets are mostly ASCII: widen directly until the first other byte.
  int32_t i = 0;
  for (; i < size; ++i) {
    auto byte = static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)]);
    if (byte >= 0x80) break;
    out[static_cast<std::size_t>(i)] = byte;
  }
  if (i == size) return size;
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()) + i, size - i, &written, utf8.data() + i, size - i,
                       0xFFFD, nullptr, &status);
  // On failure the ASCII prefix survives alone, and the returned count still equals the size of
  // `out`.
  if (U_FAILURE(status)) written = 0;
  out.resize(static_cast<std::size_t>(i + written));
  return i + written;
}

void RegexText::appendUtf8(std::string& out, const UChar* units, std::size_t length) {
  std::size_t i = 0;
  for (; i < length && units[i] < 0x80; ++i) out.push_back(static_cast<char>(units[i]));
  if (i == length) return;
  const std::size_t start = out.size();
  // Three bytes per unit is the worst case; a surrogate pair needs four bytes for its two units.
  out.resize(start + (length - i) * 3);
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data() + start, static_cast<int32_t>(out.size() - start), &written, units + i,
                     static_cast<int32_t>(length - i), 0xFFFD, nullptr, &status);
  out.resize(start + (U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0));
}

std::string RegexText::toUtf8(const UChar* units, std::size_t length) {
  std::string out;
  out.reserve(length);
  appendUtf8(out, units, length);
  return out;
}

std::size_t RegexText::utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  int32_t i = 0;
  const auto size = static_cast<int32_t>(std::min<std::size_t>(utf8.size(), INT_MAX));
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  while (i < size) {
    UChar32 c;
    U8_NEXT(bytes, i, size, c);
    units += (c >= 0 ? U16_LENGTH(c) : 1);
  }
  return units;
}

std::size_t RegexText::utf8Offset(std::string_view utf8, std::size_t utf16Index) {
  std::size_t units = 0;
  int32_t i = 0;
  const auto size = static_cast<int32_t>(std::min<std::size_t>(utf8.size(), INT_MAX));
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  // An index inside a surrogate pair gives the offset after that character: in "a😀b", index 2
  // returns 5.
  while (i < size && units < utf16Index) {
    UChar32 c;
    U8_NEXT(bytes, i, size, c);
    units += (c >= 0 ? U16_LENGTH(c) : 1);
  }
  return static_cast<std::size_t>(i);
}

}  // namespace veltrin::rx
