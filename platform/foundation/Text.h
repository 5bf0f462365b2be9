#pragma once
// Text helpers with the platform's semantics. Strings are UTF-8; where the system counts or indexes text
// it counts UTF-16 code units, and these helpers cross between the two.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Range.h"

namespace platform::foundation::text {

// --- UTF-16 counting and conversion (invalid UTF-8 bytes count as one U+FFFD each) ---
std::size_t utf16Length(std::string_view s);
std::u16string toUtf16(std::string_view s);
std::string fromUtf16(std::u16string_view s);
// Byte offset in `s` of the UTF-16 offset `index` (clamped to the end; an index inside a surrogate pair
// maps to the start of that character).
std::size_t utf8Offset(std::string_view s, std::size_t utf16Index);
// UTF-16 offset of the byte offset `byteOffset` (clamped).
std::size_t utf16Offset(std::string_view s, std::size_t byteOffset);
// Substring by a UTF-16 range (clamped to the text).
std::string substring(std::string_view s, Range utf16Range);
std::string substringFrom(std::string_view s, std::size_t utf16Index);
std::string substringTo(std::string_view s, std::size_t utf16Index);
bool isValidUtf8(std::string_view s);

// --- Characters as a person sees them (extended grapheme clusters: a letter with its marks, a flag, an
// emoji sequence joined by ZWJ); places are UTF-16 offsets, clamped to the text ---
// The boundary before `utf16Index` (0 at the start).
std::size_t previousCharacterBoundary(std::string_view s, std::size_t utf16Index);
// The boundary after `utf16Index` (the text's length at its end).
std::size_t nextCharacterBoundary(std::string_view s, std::size_t utf16Index);
// `utf16Index` when it is a boundary, else the start of the character it falls inside.
std::size_t characterBoundaryAtOrBefore(std::string_view s, std::size_t utf16Index);
// Where each character starts, in bytes of `s` (valid UTF-8), in order: none for an empty text.
std::vector<std::size_t> characterStarts(std::string_view s);
// Words as the word break rules find them; a stretch of spaces or punctuation is no word, while a letter,
// a number or an emoji is part of one. The start of the word before `utf16Index` (or of the word it falls
// in), 0 when there is none; the end of the word after it (or of the one it falls in), the text's length
// when there is none. Both are character boundaries.
std::size_t previousWordStart(std::string_view s, std::size_t utf16Index);
std::size_t nextWordEnd(std::string_view s, std::size_t utf16Index);

// --- Direction (ICU's bidirectional classes) ---
// Whether the text holds a letter that reads right to left (Hebrew, Arabic, an Arabic number) or a mark
// that opens a right-to-left or first-strong run. Without one, every character reads left to right
// whatever is isolated.
bool holdsRightToLeft(std::string_view s);
// How many embeddings and overrides (LRE, RLE, LRO, RLO) the text leaves open that a PDF after it
// would close: those opened since its last open isolate, not closed by a PDF, a PDI or a paragraph's end.
std::size_t openEmbeddings(std::string_view s);

// --- Search and comparison (ICU); results are UTF-16 ranges ---
enum Options : unsigned {
  None = 0,
  CaseInsensitive = 1,
  Literal = 2,
  Backwards = 4,
  Anchored = 8,
  DiacriticInsensitive = 128,
  RegularExpression = 1024,
};
Range find(std::string_view haystack, std::string_view needle, unsigned options = None);
bool contains(std::string_view haystack, std::string_view needle, unsigned options = None);
std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement,
                       unsigned options = None);
int compare(std::string_view a, std::string_view b, unsigned options = None);  // -1, 0, 1
std::string lowercase(std::string_view s);
std::string uppercase(std::string_view s);
bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);

// Trims Unicode whitespace and newlines at both ends.
std::string trimWhitespaceAndNewlines(std::string_view s);
std::string trimWhitespace(std::string_view s);

// --- Percent escaping ---
// Escapes (as UTF-8, "%XX" upper-case) every character outside the URL-allowed set — the platform's
// default: RFC 2396 unreserved and reserved characters, so "%", "#", "[" and "]" are escaped too —
// except those of `leaveUnescaped`, and also the allowed characters listed in `alsoEscape`.
std::string addPercentEscapes(std::string_view s, std::string_view leaveUnescaped = {},
                              std::string_view alsoEscape = {});
// Decodes %XX escapes; nullopt when an escape is malformed or the result is not valid UTF-8.
std::optional<std::string> replacePercentEscapes(std::string_view s);

// --- Number views of a string, as the platform's string methods behave ---
int intValue(std::string_view s);              // saturates to INT_MIN/INT_MAX
long long longLongValue(std::string_view s);   // saturates
float floatValue(std::string_view s);
double doubleValue(std::string_view s);
bool boolValue(std::string_view s);            // Y/y/T/t or a non-zero digit after whitespace and sign
// strtoull with base 0 ("0x" hex, leading "0" octal), 0 on failure, saturating.
unsigned long long strtoullBase0(std::string_view s);

// --- Data in text: the same in every locale ---
// What the program parses, stores, sends or puts in an address is read and written as in the "C" locale (a
// decimal point, English names), whatever locale the process has taken for what the screens show.
double strtodC(const char* s, char** end);  // strtod
// The whole of `s` as one finite number strtod reads; nullopt for anything else, an overflow included.
std::optional<double> finiteNumber(std::string_view s);
char* strptimeC(const char* s, const char* fmt, std::tm* fields);  // strptime

// --- Formatting helpers ---
// printf's, in the "C" locale (see above): "%f" writes a decimal point in every locale.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string fromLongLong(long long v);            // "%lld"
std::string fromUnsignedLongLong(unsigned long long v);  // "%llu"
std::string fromDouble(double v);                 // the platform's "%@" of a number (shortest round-trip)

}  // namespace platform::foundation::text
