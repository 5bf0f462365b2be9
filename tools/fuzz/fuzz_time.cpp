// The service's two time formats and pattern-driven date reading over arbitrary text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/ServiceTime.h"
#include "platform/foundation/TimeZone.h"

using platform::foundation::DateFormatter;
using platform::foundation::ServiceTime;

namespace {

// The formatters are set up on the first call and reused for later inputs. The modulo makes any
// value a valid index, so 0x85 picks formatter 1.
DateFormatter& formatter(unsigned which) {
  static DateFormatter formatters[4];
  static bool ready = false;
  if (!ready) {
    formatters[0].setDateFormat("EEE MMM dd HH:mm:ss Z yyyy");
    formatters[1].setDateFormat("MM/dd/yy h:mm a");
    // This one is set up by styles instead of a pattern, so that route is read too.
    formatters[2].setDateStyle(DateFormatter::Style::Medium);
    formatters[2].setTimeStyle(DateFormatter::Style::Short);
    formatters[3].setDateFormat("yyyy-MM-dd'T'HH:mm:ssZZZZZ");
    for (auto& f : formatters) f.setLocale("en_US");
    ready = true;
  }
  return formatters[which % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  unsigned which = input.ConsumeIntegral<std::uint8_t>();
  std::string pattern = input.ConsumeRandomLengthString(40);
  std::string textValue = input.ConsumeRemainingBytesAsString();

  // All three parsers read the same text, and every time that results must survive both formats,
  // not only the one it was read from.
  for (auto parsed : {ServiceTime::parse(textValue), ServiceTime::parseCreatedAt(textValue),
                      ServiceTime::parseSearchTime(textValue)}) {
    if (!parsed) continue;
    FUZZ_CHECK(std::isfinite(*parsed));
    std::string created = ServiceTime::formatCreatedAt(*parsed);
    auto back = ServiceTime::parseCreatedAt(created);
    // The comparison is exact, so the written form may not drop anything a parser can produce.
    FUZZ_CHECK(back && *back == *parsed);
    std::string search = ServiceTime::formatSearchTime(*parsed);
    back = ServiceTime::parseSearchTime(search);
    FUZZ_CHECK(back && *back == *parsed);
  }

  (void)formatter(which).dateFromString(textValue);
  if (which & 0x80) {
    DateFormatter custom;
    custom.setLocale("en_US");
    custom.setDateFormat(pattern);
    if (auto date = custom.dateFromString(textValue)) (void)custom.stringFromDate(*date);
  }
  return 0;
}
