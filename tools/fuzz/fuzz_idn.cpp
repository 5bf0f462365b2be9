// Domain conversion and the address rebuild over arbitrary input: the C functions get exactly-sized
// heap copies and outputs (so ASan sees any overrun), every result is a documented code, and what
// converts to ASCII is ASCII within the limits and converts again to itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/services/IDN.h"
#include "Classes/services/UnicodeURL.h"
#include "FuzzCheck.h"

namespace {

// Feeds one domain in UTF-16 to the conversions to ASCII and to Unicode, and the raw bytes behind
// it to the address rebuild. The function documented lists the codes the conversions may return; 0
// is success, and the length and content checks apply only then. The capacity runs from 0 to 1100,
// so the room offered falls on both sides of the 1024 limit.
bool documented(int code) {
  static const int codes[] = {0, 1, 3, 201, 202, 203, 204, 205, 207, 208, 209, 300, 301, 302, 303, 304, 400, 401};
  for (int c : codes) {
    if (c == code) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  int capacity = input.ConsumeIntegralInRange<int>(0, 1100);
  bool asUnits = input.ConsumeBool();
  std::string rest = input.ConsumeRemainingBytesAsString();

  std::vector<char16_t> units;
  if (asUnits) {
    // Pairs of bytes form units with the low byte first: 0x41, 0x30 gives 0x3041. An odd last byte
    // is dropped.
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(rest[i]) | (static_cast<unsigned char>(rest[i + 1]) << 8)));
  } else {
    for (unsigned char c : rest) units.push_back(c);
  }
  int count = static_cast<int>(units.size());
  auto domain = std::make_unique<char16_t[]>(units.size() + 1);
  if (!units.empty()) std::memcpy(domain.get(), units.data(), units.size() * sizeof(char16_t));

  auto ascii = std::make_unique<char[]>(static_cast<std::size_t>(capacity) + 1);
  // The length goes in as the room in the buffer, without the extra element, and comes back as the
  // length written.
  int asciiLength = capacity;
  int code = veltrin::domainToASCII(domain.get(), count, ascii.get(), &asciiLength);
  FUZZ_CHECK(documented(code));
  if (code == 0) {
    FUZZ_CHECK(asciiLength >= 0 && asciiLength <= capacity && asciiLength <= 1024);
    // The ASCII result, widened to UTF-16, must convert to itself. An empty one is skipped, as the
    // vector's data may then be null.
    std::vector<char16_t> again;
    for (int i = 0; i < asciiLength; ++i) {
      FUZZ_CHECK(static_cast<unsigned char>(ascii[i]) < 0x80);
      again.push_back(static_cast<unsigned char>(ascii[i]));
    }
    if (!again.empty()) {
      // 1024 is enough here, since a longer first result has already failed the check above.
      char twice[1024];
      int twiceLength = 1024;
      FUZZ_CHECK(veltrin::domainToASCII(again.data(), static_cast<int>(again.size()), twice, &twiceLength) == 0);
      FUZZ_CHECK(twiceLength == asciiLength && std::memcmp(twice, ascii.get(), static_cast<std::size_t>(asciiLength)) == 0);
    }
  }

  auto wide = std::make_unique<char16_t[]>(static_cast<std::size_t>(capacity) + 1);
  int wideLength = capacity;
  code = veltrin::domainToUnicode(domain.get(), count, wide.get(), &wideLength);
  FUZZ_CHECK(documented(code));
  if (code == 0) FUZZ_CHECK(wideLength >= 0 && wideLength <= capacity && wideLength <= 1024);

  std::string rebuilt = veltrin::rebuildURLString(rest, true);
  std::string back = veltrin::rebuildURLString(rest, false);
  (void)veltrin::initWithUnicodeString(rest);
  (void)back;
  (void)rebuilt;
  return 0;
}
