// The JSON reader over arbitrary bytes and depth limits; what reads writes out and reads back equal.
#include <cstdint>
#include <string_view>

#include "Classes/api/KWJSON.h"
#include "FuzzCheck.h"

using platform::foundation::Error;
using veltrin::KWJSON;

// Takes the reader's settings from the first byte and the text from the rest, and demands a
// described error in the reader's domain whenever the text is refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  KWJSON json;
  unsigned depths[] = {0, 1, 3, 32, KWJSON::kDefaultMaxDepth, KWJSON::kDepthCeiling + 1, 7, 100000};
  // Bits 0 to 2 pick the depth, bit 3 the layout, bit 4 the entry point: 0x1A means depth 3, human
  // readable, objectWithString.
  json.setMaxDepth(depths[data[0] & 7]);
  json.setHumanReadable(data[0] & 8);
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Error error;
  auto value = (data[0] & 16) ? json.objectWithString(text, &error) : json.fragmentWithString(text, &error);
  if (!value) {
    FUZZ_CHECK(error.domain == KWJSON::kErrorDomain);
    FUZZ_CHECK(!error.localizedDescription().empty());
    return 0;
  }
  auto written = json.stringWithFragment(*value, &error);
  FUZZ_CHECK(written.has_value());
  KWJSON reader;
  // A limit of 0 must let through whatever depth the first reader accepted.
  reader.setMaxDepth(0);
  auto again = reader.fragmentWithString(*written, &error);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *value);
  return 0;
}
