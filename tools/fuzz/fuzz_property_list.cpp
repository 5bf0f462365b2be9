// Property list reading over arbitrary bytes; whatever reads must write and read back the same.
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/foundation/PropertyList.h"

using platform::foundation::Error;
using platform::foundation::PropertyList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  Error error;
  auto value = PropertyList::read(xml, &error);
  if (!value) {
    FUZZ_CHECK(!error.domain.empty());
    return 0;
  }
  auto written = PropertyList::write(*value, &error);
  if (!written) return 0;  // text XML cannot carry is refused, not written
  auto again = PropertyList::read(*written, &error);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *value);
  return 0;
}
