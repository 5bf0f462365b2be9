/*
 * Sets up one enumeration over private copies of expression and subject, then serves pieces of
 * that subject as UTF-8. The cache lock is held only while the compiled expression is cloned;
 * filling the buffer, setting ICU's text and raising recorded errors come after its release. Since
 * cachedRegex points into buffer, both live in one heap object that keeps its address.
 */
#include "Classes/store/RXBlockEnumerationHelper.h"

#include <functional>

#include <unicode/utf16.h>

#include "Classes/store/RegexCache.h"
#include "Classes/store/RegexText.h"

namespace veltrin::rx {

using platform::foundation::Error;

std::unique_ptr<RXBlockEnumerationHelper> RXBlockEnumerationHelper::create(std::string_view regex,
                                                                           RXRegexOptions options,
                                                                           std::string_view subject, Range range,
                                                                           Error* error) {
  static const RegexCaller caller{false, "RXBlockEnumerationHelper", "initWithRegex:options:string:range:error:"};
  std::unique_ptr<RXBlockEnumerationHelper> helper(new RXBlockEnumerationHelper());
  Recorded recorded;
  UErrorCode status = U_ZERO_ERROR;
  RegexCache& cache = RegexCache::shared();
  {
    RegexCache::Lock lock(cache);
    if (RXCachedRegex* entry = cache.lookup(regex, options, error, recorded)) {
      // The clone belongs to the helper, whose cachedRegex closes it on destruction. The fields
      // beside it are copied under the lock too, as the entry may change once it is released.
      helper->cachedRegex.icu_regex = uregex_clone(entry->icu_regex, &status);
      if (helper->cachedRegex.icu_regex) {
        helper->cachedRegex.regexString = entry->regexString;
        helper->cachedRegex.options = options;
        helper->cachedRegex.captureCount = entry->captureCount;
        helper->cachedRegex.regexHash = entry->regexHash;
      }
    }
  }
  // ICU warnings are negative and errors positive, so a warning from cloning does not stop the
  // set-up.
  if (helper->cachedRegex.icu_regex && !recorded && status <= U_ZERO_ERROR) {
    if (helper->buffer.fill(subject, std::hash<std::string_view>{}(subject))) {
      helper->cachedRegex.setSubject(&helper->buffer);
      if (helper->cachedRegex.setSubjectText(range, status) && status <= U_ZERO_ERROR) return helper;
    }
  }
  if (status > U_ZERO_ERROR && !recorded) recorded = RegexErrors::icuException(regex, options, status);
  if (status < U_ZERO_ERROR && error) {
    RegexErrorDetails details;
    details.pattern = regex;
    details.options = options;
    details.status = status;
    details.subject = subject;
    details.range = range;
    *error = RegexErrors::buildError(details, "The ICU library returned an unexpected error.");
  }
  RegexErrors::raiseDeferred(caller, recorded);
  return nullptr;
}

std::string_view RXBlockEnumerationHelper::window(Range range) {
  // A range at NotFound has no place in the offset table, so it has to be caught before the
  // lookups below.
  if (range.location == platform::foundation::NotFound || range.length == 0) return std::string_view();
  if (windowOffsets_.empty()) {
    const auto* units = reinterpret_cast<const UChar*>(buffer.uniChar.data());
    const auto length = static_cast<std::size_t>(buffer.length);
    windowText_ = RegexText::toUtf8(units, length);
    // The extra entry lets a range end at the subject's end and keeps the table from being empty,
    // so even an empty subject is converted once.
    windowOffsets_.resize(length + 1);
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < length; ++i) {
      windowOffsets_[i] = offset;
      UChar unit = units[i];
      if (U16_IS_LEAD(unit) && i + 1 < length && U16_IS_TRAIL(units[i + 1])) {
        windowOffsets_[++i] = offset;  // the middle of a pair maps to its start
        offset += 4;
      } else {
        // A lone surrogate counts three bytes, which has to agree with what toUtf8 writes for it.
        // For "aé😀" the offsets are 0, 1, 3, 3, 7, so the range at 1 of length 1 is bytes 1 to 3.
        offset += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
      }
    }
    windowOffsets_[length] = offset;
  }
  const std::uint32_t start = windowOffsets_[range.location];
  const std::uint32_t end = windowOffsets_[range.end()];
  // The view stays valid as long as the helper, since the text is never rebuilt.
  return std::string_view(windowText_).substr(start, end - start);
}

}  // namespace veltrin::rx
