/*
 * Replaces the matches in an entry's current subject with an ICU template, working in UTF-16 and
 * handing back UTF-8. One routine sizes the output buffer and judges the outcome; the other makes
 * a full find-and-append pass over the entry, and runs again when the first buffer was too small.
 * Both move the entry's ICU position, so the entry must already be set to its subject and stay in
 * one caller's hands throughout. Length problems are handed back in `recorded`, ICU failures in
 * `status`.
 */
#include "Classes/store/RegexReplacer.h"

#include <climits>
#include <cstdint>

#include "Classes/store/RegexCache.h"
#include "Classes/store/RegexText.h"

namespace veltrin::rx {

// Returns the units written to `output`, while `needed` adds up the full length ICU asked for,
// even past the end of the buffer.
int32_t RegexReplacer::appendReplacements(RXCachedRegex& entry, const UChar* replacement, int32_t replacementLength,
                                          UChar* output, int32_t capacity, long& count, int64_t& needed,
                                          UErrorCode& status) {
  // The pass moves ICU's position: earlier answers no longer hold.
  entry.lastFindRange = entry.lastMatchRange = Range{};
  uregex_reset(entry.icu_regex, 0, &status);
  // An empty range may make the reset report out of bounds; clearing that lets the pass go on.
  if (entry.setToRange.length == 0 && status == U_INDEX_OUTOFBOUNDS_ERROR) status = U_ZERO_ERROR;
  count = 0;
  needed = 0;
  bool overflowed = false;
  UChar* position = output;
  int32_t remaining = capacity;
  while (uregex_findNext(entry.icu_regex, &status)) {
    count += 1;
    needed += uregex_appendReplacement(entry.icu_regex, replacement, replacementLength, &position, &remaining, &status);
    // ICU calls do nothing once status holds an error, so the overflow is noted and cleared to
    // keep counting matches and length.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      overflowed = true;
      status = U_ZERO_ERROR;
    }
  }
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    overflowed = true;
    status = U_ZERO_ERROR;
  }
  if (status <= U_ZERO_ERROR) needed += uregex_appendTail(entry.icu_regex, &position, &remaining, &status);
  // An exact fit leaves no room for the terminator and is treated as an overflow, which leads to
  // the second pass.
  if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_BUFFER_OVERFLOW_ERROR;
  if (overflowed && status <= U_ZERO_ERROR) status = U_BUFFER_OVERFLOW_ERROR;
  return capacity - remaining;
}

std::optional<std::string> RegexReplacer::replaceMatches(RegexCache& cache, RXCachedRegex& entry,
                                                         std::string_view subject, std::size_t subjectLength,
                                                         std::string_view replacement, long& count, bool inPlace,
                                                         Recorded& recorded, UErrorCode& status) {
  count = -1;
  std::optional<std::string> result;
  std::u16string units;
  const int32_t templateLength = RegexText::toUtf16(replacement, units);
  const int64_t a = static_cast<int64_t>(subjectLength);
  // A negative length stands for a template that can't be used and becomes a value large enough to
  // fail the next check, yet small enough to double without overflow.
  const int64_t b = templateLength < 0 ? INT64_MAX / 4 : templateLength;
  if (b > 2147483646 || a / 2 + 2 * b > 2147483646) {
    recorded = RegexErrors::exception(RXRangeException, "Replacement string length exceeds INT_MAX.");
  } else {
    // One and a half times the subject plus twice the template is nearly always enough; an
    // underestimate costs a second pass sized from what ICU asked for.
    int64_t capacity = a + a / 2 + 16 + 2 * b;
    std::u16string output(static_cast<std::size_t>(capacity), u'\0');
    int64_t needed = 0;
    const auto* templateUnits = reinterpret_cast<const UChar*>(units.data());
    int32_t written = appendReplacements(entry, templateUnits, templateLength, reinterpret_cast<UChar*>(output.data()),
                                         static_cast<int32_t>(capacity), count, needed, status);
    if (needed + 4 >= INT_MAX) {
      recorded = RegexErrors::exception(RXInternalInconsistencyException, "Replaced string length exceeds INT_MAX.");
    } else {
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        // If the first pass asked for 300 units, the second gets 308; it sets `count` and `needed`
        // afresh.
        needed += 4;
        capacity = needed + 4;
        output.assign(static_cast<std::size_t>(capacity), u'\0');
        status = U_ZERO_ERROR;
        written = appendReplacements(entry, templateUnits, templateLength, reinterpret_cast<UChar*>(output.data()),
                                     static_cast<int32_t>(capacity), count, needed, status);
      }
      if (status == U_ZERO_ERROR) {
        if (written == 0) {
          result = std::string();
        } else if (static_cast<int64_t>(written) == a && count == 0) {
          // Nothing matched over the whole subject: the subject itself.
          if (!inPlace) result = std::string(subject);
        } else {
          result = RegexText::toUtf8(reinterpret_cast<const UChar*>(output.data()), static_cast<std::size_t>(written));
        }
      }
      if (inPlace && count > 0) cache.forgetSubject(entry);
    }
  }
  // Even an ICU warning counts as failure here, so a count of 0 or more means the pass ended
  // cleanly.
  if (status != U_ZERO_ERROR || recorded) count = -1;
  return result;
}

}  // namespace veltrin::rx
