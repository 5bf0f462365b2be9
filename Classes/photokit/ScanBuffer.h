#pragma once
// The read window through which the chunk scanner, the attribute parser and the selector parser read a
// text held as UTF-16. Positions are window positions: 0 is the window's first unit, and any position
// outside the window reads as 0, which ends every scan.
#include <cstdint>
#include <memory>
#include <string>

namespace veltrin {

// The scanned text, shared by every chunk and element made from it; appended to while a page loads.
using MarkupText = std::shared_ptr<std::u16string>;

struct ScanBuffer {
  static constexpr std::int32_t kWindowLimit = 60000;
  static constexpr std::int32_t kCacheSize = 64;
  static constexpr std::int32_t kCacheLookBehind = 4;

  // An empty window at location 0. Without `useDirectPointer` every read goes through the cache.
  explicit ScanBuffer(const std::u16string* string, bool useDirectPointer = true);
  // A window over (location, length) of the string, clamped to it.
  ScanBuffer(const std::u16string* string, std::int32_t location, std::int32_t length, bool useDirectPointer = true);

  char16_t unitAt(std::int32_t position) {
    if (position < 0 || position >= length) return 0;
    if (direct) return direct[position];
    return cachedUnitAt(position);
  }
  void setWindow(std::int32_t newLocation, std::int32_t newLength);

  const std::u16string* string;
  std::int32_t location = 0;
  std::int32_t length = 0;
  const char16_t* direct = nullptr;  // the window's first unit, when reads may go straight to the text
  bool directAllowed;
  char16_t cache[kCacheSize] = {};
  std::int32_t cacheFirst = 0;  // window positions held by the cache: [cacheFirst, cacheEnd)
  std::int32_t cacheEnd = 0;

 private:
  char16_t cachedUnitAt(std::int32_t position);
};

// --- Scanning routines ---
std::int32_t lengthUntilDelimiters(ScanBuffer& buffer, std::int32_t first, char16_t delimiter1, char16_t delimiter2);
char16_t skipToWhitespace(ScanBuffer& buffer, std::int32_t& position);
char16_t skipWhitespace(ScanBuffer& buffer, std::int32_t& position);
std::int32_t tagNameLength(ScanBuffer& buffer, std::int32_t first);
int matchesLiteralAt(ScanBuffer& buffer, std::int32_t position, const char* literal);
std::int32_t entityLength(ScanBuffer& buffer, std::int32_t position);
std::int32_t lengthThroughLiteral(ScanBuffer& buffer, std::int32_t first, const char* literal);
std::int32_t doctypeLength(ScanBuffer& buffer, std::int32_t start);
std::u16string createSubstring(ScanBuffer& buffer, std::int32_t position, std::int32_t length);
int advanceScanWindow(ScanBuffer& buffer, std::int32_t stringIndex);

}  // namespace veltrin
