// Link scanning of hostile markup with libxml2's HTML parser.
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/foundation/Text.h"
#include "platform/ui/HTMLLinkScanner.h"

// Scans the raw input as one HTML text and demands that each link's address and text, and the base
// address, come out as valid UTF-8 whatever bytes went in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view html(reinterpret_cast<const char*>(data), size);
  auto result = platform::ui::HTMLLinkScanner::scan(html);
  for (const auto& link : result.links) {
    FUZZ_CHECK(platform::foundation::text::isValidUtf8(link.href));
    FUZZ_CHECK(platform::foundation::text::isValidUtf8(link.text));
  }
  FUZZ_CHECK(platform::foundation::text::isValidUtf8(result.baseHref));
  return 0;
}
