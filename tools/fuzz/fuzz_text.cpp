// Text helpers over arbitrary bytes and indexes: UTF-16 conversions and substrings, percent escapes,
// number views, search and trimming.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/foundation/Text.h"

namespace text = platform::foundation::text;
using platform::foundation::Range;

// Integers are taken from the end of the data and strings from the front, so s is whatever lies
// between. Reordering these reads changes what a saved input means.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::size_t index = input.ConsumeIntegral<std::size_t>();
  std::size_t length = input.ConsumeIntegral<std::size_t>();
  unsigned options = input.ConsumeIntegral<std::uint16_t>();
  std::string other = input.ConsumeRandomLengthString(64);
  std::string s = input.ConsumeRemainingBytesAsString();

  // The count taken without converting must agree with the converted text, and it also bounds the
  // UTF-16 indexes checked below.
  std::size_t units = text::utf16Length(s);
  std::u16string wide = text::toUtf16(s);
  FUZZ_CHECK(wide.size() == units);
  std::string narrow = text::fromUtf16(wide);
  FUZZ_CHECK(text::isValidUtf8(narrow));
  FUZZ_CHECK(text::utf16Length(narrow) == units);
  // Only valid text has to come back byte for byte. For other bytes the result must merely be
  // valid and keep the same number of units.
  if (text::isValidUtf8(s)) FUZZ_CHECK(narrow == s);

  // Small indexes land inside the text, large ones test the clamping.
  for (std::size_t i : {index, index % (units + 2), length % (units + 2)}) {
    // The modulus units + 2 reaches the end and one past it, and it is never zero for an empty
    // text: with 3 units, i runs from 0 to 4.
    std::size_t offset = text::utf8Offset(s, i);
    FUZZ_CHECK(offset <= s.size());
    FUZZ_CHECK(text::utf16Offset(s, i) <= units);
    // Both halves must cut at the same byte, so nothing is lost or repeated even when i falls
    // inside a surrogate pair.
    FUZZ_CHECK(text::substringFrom(s, i).size() + text::substringTo(s, i).size() == s.size());
  }
  // The raw pair can have a location and length whose sum overflows, and the result must still fit
  // in s.
  for (Range r : {Range{index, length}, Range{index % (units + 2), length % (units + 2)}}) {
    FUZZ_CHECK(text::substring(s, r).size() <= s.size());
  }
  std::u16string wideOther = text::toUtf16(other);
  (void)text::fromUtf16(wideOther + wide);  // lone surrogates at the join

  auto decoded = text::replacePercentEscapes(s);
  if (decoded) FUZZ_CHECK(text::isValidUtf8(*decoded));
  // One fuzzed string supplies both character arguments: 5 bytes give 2 and 3.
  std::string escaped = text::addPercentEscapes(s, other.substr(0, other.size() / 2), other.substr(other.size() / 2));
  if (text::isValidUtf8(s) && other.find('%') == std::string::npos) {
    auto back = text::replacePercentEscapes(escaped);
    FUZZ_CHECK(back && *back == s);
  }

  (void)text::intValue(s);
  (void)text::longLongValue(s);
  (void)text::floatValue(s);
  (void)text::doubleValue(s);
  (void)text::boolValue(s);
  (void)text::strtoullBase0(s);

  // Regular expressions are compiled from the needle; keep them rare and short.
  if (other.size() > 16) options &= ~unsigned(text::RegularExpression);
  // The range is in UTF-16 units, so its end is compared with units and not with the byte size.
  Range found = text::find(s, other, options);
  if (found.found()) FUZZ_CHECK(found.end() <= units);
  (void)text::contains(s, other, options);
  // The size limit and the cleared regular expression bit bound the work of one input, even for a
  // short needle.
  if (s.size() < 4096) (void)text::replaceAll(s, other, "x", options & ~unsigned(text::RegularExpression));
  (void)text::compare(s, other, options);
  (void)text::lowercase(s);
  (void)text::uppercase(s);
  (void)text::trimWhitespaceAndNewlines(s);
  (void)text::trimWhitespace(s);
  return 0;
}
