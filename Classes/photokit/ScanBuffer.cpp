/*
 * Scans UTF-16 text through a window that can slide along a longer string. Positions passed to the
 * scanning functions count from the window's start, while the string index given to
 * advanceScanWindow counts from the start of the whole text. Units are read through a direct
 * pointer or a small refilled cache, and a 0 unit ends a scan. The measuring functions return
 * lengths without moving the caller's position; the two whitespace skippers move it.
 */
#include "ScanBuffer.h"

#include <algorithm>

namespace veltrin {

// Keeps just the pointer, so the text must outlive the buffer.
ScanBuffer::ScanBuffer(const std::u16string* text, bool useDirectPointer) : string(text), directAllowed(useDirectPointer) {}

ScanBuffer::ScanBuffer(const std::u16string* text, std::int32_t windowLocation, std::int32_t windowLength,
                       bool useDirectPointer)
    : string(text), directAllowed(useDirectPointer) {
  auto size = static_cast<std::int64_t>(text->size());
  // The window is clamped to the text: location 8 and length 5 on 10 units become 8 and 2, and a
  // negative value becomes 0.
  std::int64_t first = std::clamp<std::int64_t>(windowLocation, 0, size);
  std::int64_t count = std::clamp<std::int64_t>(windowLength, 0, size - first);
  setWindow(static_cast<std::int32_t>(first), static_cast<std::int32_t>(count));
}

void ScanBuffer::setWindow(std::int32_t newLocation, std::int32_t newLength) {
  location = newLocation;
  length = newLength;
  direct = directAllowed && length > 0 ? string->data() + location : nullptr;
  // Cached positions are relative to the old window, so they must be dropped whenever it changes.
  cacheFirst = cacheEnd = 0;
}

// The position must lie within the window, from 0 to length - 1, or the refilled range would not
// contain it.
char16_t ScanBuffer::cachedUnitAt(std::int32_t position) {
  if (position < cacheFirst || position >= cacheEnd) {
    // Starting a little before the position lets short steps back hit the cache without a refill.
    cacheFirst = std::max(0, position - kCacheLookBehind);
    cacheEnd = std::min(length, cacheFirst + kCacheSize);
    std::copy_n(string->data() + location + cacheFirst, cacheEnd - cacheFirst, cache);
  }
  return cache[position - cacheFirst];
}

// The delimiter is not counted: "ab>" gives 2 for '>'. The end of the text stops it too, so the
// caller has to check which unit stopped the scan.
std::int32_t lengthUntilDelimiters(ScanBuffer& buffer, std::int32_t first, char16_t delimiter1, char16_t delimiter2) {
  std::int32_t p = first;
  for (char16_t u = buffer.unitAt(p); u != 0 && u != delimiter1 && u != delimiter2; u = buffer.unitAt(++p)) {
  }
  return p - first;
}

// Leaves the position on the unit it returns, which is whitespace or 0.
char16_t skipToWhitespace(ScanBuffer& buffer, std::int32_t& position) {
  char16_t u = buffer.unitAt(position);
  while (u > 32) u = buffer.unitAt(++position);
  return u;
}

// Units 1 to 32 count as whitespace; 0 does not, so the end of the text stops the loop.
char16_t skipWhitespace(ScanBuffer& buffer, std::int32_t& position) {
  char16_t u = buffer.unitAt(position);
  while (u >= 1 && u <= 32) u = buffer.unitAt(++position);
  return u;
}

namespace {
bool isNameUnit(char16_t u) {
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_' ||
         u == ':';
}
bool isAsciiLetterOrDigit(char16_t u) {
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}
}  // namespace

// A leading slash is part of the length: "/div>" gives 4, and a lone "/" gives 1.
std::int32_t tagNameLength(ScanBuffer& buffer, std::int32_t first) {
  std::int32_t p = first;
  if (buffer.unitAt(p) == '/') ++p;
  while (isNameUnit(buffer.unitAt(p))) ++p;
  return p - first;
}

// Exact, case-sensitive comparison. Text that ends early fails, because its 0 differs from the
// literal's next character.
int matchesLiteralAt(ScanBuffer& buffer, std::int32_t position, const char* literal) {
  for (std::int32_t i = 0; literal[i] != '\0'; ++i) {
    if (buffer.unitAt(position + i) != static_cast<unsigned char>(literal[i])) return 0;
  }
  return 1;
}

// Starts after the first unit without checking it and counts the semicolon: "&amp;" gives 5. Any
// unit other than a letter, digit or '#' before the semicolon gives 0.
std::int32_t entityLength(ScanBuffer& buffer, std::int32_t position) {
  std::int32_t p = position + 1;
  for (char16_t u = buffer.unitAt(p);; u = buffer.unitAt(++p)) {
    if (u == ';') return p - position + 1;
    if (u != '#' && !isAsciiLetterOrDigit(u)) return 0;
  }
}

std::int32_t lengthThroughLiteral(ScanBuffer& buffer, std::int32_t first, const char* literal) {
  // Naive on purpose: after a partial match fails the search resumes one unit after where it began.
  const auto head = static_cast<unsigned char>(literal[0]);
  // For "-->" in "a--->", the try at 1 fails on its third unit, the one at 2 succeeds, and the
  // result is 5, literal included.
  for (std::int32_t start = first;; ++start) {
    char16_t u = buffer.unitAt(start);
    if (u == 0) return 0;
    if (u != head) continue;
    std::int32_t i = 1;
    for (; literal[i] != '\0'; ++i) {
      char16_t v = buffer.unitAt(start + i);
      if (v == 0) return 0;
      if (v != static_cast<unsigned char>(literal[i])) break;
    }
    if (literal[i] == '\0') return start + i - first;
  }
}

// Returns the length through the closing '>', or 0 if the declaration is cut short or malformed.
// "a[]>" gives 4: the bracket is at 1, the subset closes at 2 and the '>' is at 3.
std::int32_t doctypeLength(ScanBuffer& buffer, std::int32_t start) {
  std::int32_t n = lengthUntilDelimiters(buffer, start, '>', '[');
  char16_t stop = buffer.unitAt(start + n);
  if (stop == '>') return n + 1;
  if (stop != '[') return 0;
  std::int32_t p = start + n + 1;
  for (;;) {
    char16_t c = skipWhitespace(buffer, p);
    if (c == 0) return 0;
    if (c == ']') {
      ++p;
      if (skipWhitespace(buffer, p) == '>') return p - start + 1;
      return 0;
    }
    if (c == '<' || c == '%') {
      // Declarations are skipped through '>' and references through ';', so a ']' inside them does
      // not close the subset.
      std::int32_t through = lengthThroughLiteral(buffer, p, c == '<' ? ">" : ";");
      if (through == 0) return 0;
      p += through;
      continue;
    }
    ++p;  // any other unit of the subset is stepped over, so the walk always ends
  }
}

// The position is relative to the window, but the cut is limited by the whole string, so the
// result may reach past the window's end. A start outside the string or a length of 0 or less
// gives an empty string.
std::u16string createSubstring(ScanBuffer& buffer, std::int32_t position, std::int32_t length) {
  std::int64_t first = static_cast<std::int64_t>(buffer.location) + position;
  auto size = static_cast<std::int64_t>(buffer.string->size());
  if (length <= 0 || first < 0 || first >= size) return {};
  return buffer.string->substr(static_cast<std::size_t>(first),
                               static_cast<std::size_t>(std::min<std::int64_t>(length, size - first)));
}

int advanceScanWindow(ScanBuffer& buffer, std::int32_t stringIndex) {
  auto size = static_cast<std::int64_t>(buffer.string->size());
  std::int64_t remaining = size - stringIndex;
  if (remaining <= 0) return 0;
  auto newLength = static_cast<std::int32_t>(std::min<std::int64_t>(remaining, ScanBuffer::kWindowLimit));
  // A window ending where the current one ends would bring no new units, so it stays put and 0
  // tells the caller there is nothing more to read.
  if (static_cast<std::int64_t>(stringIndex) + newLength ==
      static_cast<std::int64_t>(buffer.location) + buffer.length) {
    return 0;
  }
  // From here positions count from stringIndex, so the caller must rebase any it still holds.
  buffer.setWindow(stringIndex, newLength);
  return 1;
}

}  // namespace veltrin
