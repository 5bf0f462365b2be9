/*
 * Converts text between UTF-8 and UTF-16, maps offsets from one to the other, and cuts, trims and
 * changes case on top of that. Walks over UTF-8 go through utf8::decode, which yields a code point
 * and the number of bytes to advance. The substring functions turn UTF-16 places into byte offsets
 * with utf8Offset, so their cuts fall between characters as decoded. Case mapping takes a round
 * trip through an ICU string, while prefixes and suffixes are compared byte by byte.
 */
#include "platform/foundation/Text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "platform/foundation/Utf8.h"

namespace platform::foundation::text {
namespace {

icu::UnicodeString toIcu(std::string_view s) {
  std::u16string units = toUtf16(s);
  return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

std::string fromIcu(const icu::UnicodeString& u) {
  return fromUtf16(std::u16string_view(u.getBuffer(), static_cast<std::size_t>(u.length())));
}

template <typename IsTrimmed>
std::string trim(std::string_view s, IsTrimmed isTrimmed) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    char32_t cp;
    std::size_t n = utf8::decode(s, begin, cp);
    if (!isTrimmed(cp)) break;
    begin += n;
  }
  // end moves only past characters that are kept, so inner white space survives and the text is
  // never decoded backwards: " a b " gives begin 1 and end 4.
  std::size_t end = begin;
  for (std::size_t i = begin; i < s.size();) {
    char32_t cp;
    std::size_t n = utf8::decode(s, i, cp);
    i += n;
    if (!isTrimmed(cp)) end = i;
  }
  return std::string(s.substr(begin, end - begin));
}

}  // namespace

std::size_t utf16Length(std::string_view s) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    i += utf8::decode(s, i, cp);
    units += utf8::utf16Units(cp);
  }
  return units;
}

std::u16string toUtf16(std::string_view s) {
  // A UTF-8 text never takes more UTF-16 units than it has bytes, so the units are written in place
  // and the text cut to what was written.
  std::u16string out(s.size(), u'\0');
  char16_t* write = out.data();
  for (std::size_t i = 0; i < s.size();) {
    auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) {
      *write++ = byte;
      ++i;
      continue;
    }
    char32_t cp;
    i += utf8::decode(s, i, cp);
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
      // give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      cp -= 0x10000;
      *write++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *write++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *write++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<std::size_t>(write - out.data()));
  return out;
}

std::string fromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // Runs of ASCII are copied a run at a time.
    std::size_t run = i;
    while (run < s.size() && s[run] < 0x80) ++run;
    if (run > i) {
      std::size_t at = out.size();
      out.resize(at + (run - i));
      for (char* write = out.data() + at; i < run; ++i) *write++ = static_cast<char>(s[i]);
      continue;
    }
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Undoes the split in toUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra step of i passes over the second unit of the pair.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = utf8::ReplacementCharacter;  // a lone surrogate has no UTF-8 form
    }
    utf8::append(out, cp);
    ++i;
  }
  return out;
}

std::size_t utf8Offset(std::string_view s, std::size_t utf16Index) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t n = utf8::decode(s, i, cp);
    units += utf8::utf16Units(cp);
    // The character that carries the count past the index is the one holding it. In "a", U+1F600,
    // "b", the indexes 1 and 2 both give byte 1, and index 3 gives byte 5.
    if (units > utf16Index) return i;
    i += n;
  }
  return s.size();
}

std::size_t utf16Offset(std::string_view s, std::size_t byteOffset) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t n = utf8::decode(s, i, cp);
    // A character counts only if it ends at or before byteOffset, so an offset inside one gives
    // the place where it starts.
    if (i + n > byteOffset) break;
    units += utf8::utf16Units(cp);
    i += n;
  }
  return units;
}

std::string substring(std::string_view s, Range r) {
  if (r.location == NotFound) return std::string();
  std::size_t begin = utf8Offset(s, r.location);
  // The length is compared with the room left before anything is added, so a huge length caps the
  // end at NotFound instead of wrapping round to a small one.
  std::size_t endIndex = r.length > NotFound - r.location ? NotFound : r.location + r.length;
  std::size_t end = utf8Offset(s, endIndex);
  if (end < begin) end = begin;
  return std::string(s.substr(begin, end - begin));
}

std::string substringFrom(std::string_view s, std::size_t utf16Index) {
  // utf8Offset never exceeds s.size(), so substr cannot throw.
  return std::string(s.substr(utf8Offset(s, utf16Index)));
}

std::string substringTo(std::string_view s, std::size_t utf16Index) {
  return std::string(s.substr(0, utf8Offset(s, utf16Index)));
}

bool isValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    bool valid;
    i += utf8::decode(s, i, cp, &valid);
    if (!valid) return false;
  }
  return true;
}

std::string lowercase(std::string_view s) {
  icu::UnicodeString u = toIcu(s);
  // The root locale keeps the result the same in every process locale: "I" becomes "i" even under
  // a Turkish one.
  u.toLower(icu::Locale::getRoot());
  return fromIcu(u);
}

std::string uppercase(std::string_view s) {
  icu::UnicodeString u = toIcu(s);
  // Case mapping can change the length, as "ß" becomes "SS", so offsets into s need not hold in
  // the result.
  u.toUpper(icu::Locale::getRoot());
  return fromIcu(u);
}

// substr stops at the end of s, so a longer prefix simply compares unequal. Bytes must agree: a
// precomposed "é" does not match "e" with a combining accent.
bool hasPrefix(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool hasSuffix(std::string_view s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a longer suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string trimWhitespaceAndNewlines(std::string_view s) {
  return trim(s, [](char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)) != 0; });
}

std::string trimWhitespace(std::string_view s) {
  // Horizontal white space only: tab and the space separators; line breaks stay.
  return trim(s, [](char32_t cp) { return cp == '\t' || u_charType(static_cast<UChar32>(cp)) == U_SPACE_SEPARATOR; });
}

}  // namespace platform::foundation::text
