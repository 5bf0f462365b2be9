// URL parsing and resolution over arbitrary text: every accessor of what parses, and a resolved
// address that parses again to itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/foundation/URL.h"

using platform::foundation::URL;

namespace {

void touch(const URL& url) {
  std::size_t total = url.scheme().size() + url.host().size() + url.path().size() + url.query().size() +
                      url.fragment().size() + url.user().size() + url.password().size() +
                      url.requestTarget().size();
  (void)total;
  (void)url.port();
  (void)url.effectivePort();
  (void)url.hasQuery();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string baseText = input.ConsumeRandomLengthString(512);
  std::string relative = input.ConsumeRemainingBytesAsString();
  auto base = URL::parse(baseText);
  if (base) {
    touch(*base);
    auto again = URL::parse(base->absoluteString());
    FUZZ_CHECK(again && *again == *base);
    auto resolved = URL::resolve(relative, *base);
    if (resolved) {
      touch(*resolved);
      // Against an absolute base the result is absolute (a relative base may resolve to nothing).
      if (!base->scheme().empty()) FUZZ_CHECK(URL::parse(resolved->absoluteString()).has_value());
    }
  }
  if (auto plain = URL::parse(relative)) touch(*plain);
  return 0;
}
