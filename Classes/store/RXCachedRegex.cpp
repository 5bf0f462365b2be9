/*
 * Keeps an ICU expression in step with the subject it searches: setSubject notes the buffer, then
 * setSubjectText hands ICU a part of it.
 */
#include "Classes/store/RXCachedRegex.h"

namespace veltrin::rx {

namespace {
// Static because ICU keeps the pointer it is given rather than copying the text.
const UChar kEmptyText[1] = {0};
}

void RXCachedRegex::setSubject(RXSubjectBuffer* source) {
  buffer = source;
  bufferGeneration = source->generation;
  setToUniChar = reinterpret_cast<const UChar*>(source->uniChar.data());
  setToLength = source->length;
  setToRange = lastFindRange = lastMatchRange = Range{};
}

bool RXCachedRegex::setSubjectText(Range range, UErrorCode& status) {
  if (setToRange == range) return true;
  lastFindRange = lastMatchRange = Range{};
  setToRange = range;
  // ICU's text begins at range.location, so its match positions need that added to become subject
  // positions.
  uregex_setText(icu_regex, setToUniChar + range.location, static_cast<int32_t>(range.length), &status);
  if (U_FAILURE(status)) {
    buffer = nullptr;
    setToRange = lastFindRange = lastMatchRange = Range{};
    return false;
  }
  return true;
}

void RXCachedRegex::dropSubject() {
  if (icu_regex) {
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(icu_regex, kEmptyText, 0, &status);
  }
  buffer = nullptr;
  bufferGeneration = 0;
  setToUniChar = nullptr;
  setToLength = 0;
  setToRange = lastFindRange = lastMatchRange = Range{};
}

void RXCachedRegex::empty() {
  // Has to come before the close, as it still uses the open expression.
  dropSubject();
  if (icu_regex) uregex_close(icu_regex);
  icu_regex = nullptr;
  captureCount = -1;
  regexString.clear();
  regexHash = 0;
  options = 0;
}

}  // namespace veltrin::rx
