#pragma once
// Replacing every match in the searched range by an ICU replacement template ($n inserts group n,
// a backslash makes the next character literal).
#include <optional>
#include <string>
#include <string_view>

#include "Classes/store/RXCachedRegex.h"
#include "Classes/store/RegexErrors.h"

namespace veltrin::rx {

class RegexCache;

class RegexReplacer {
 public:
  // The replaced text of the entry's searched range. `count` gets the number of matches, -1 on
  // failure. For an in-place replacement the subject's cached text is forgotten before the caller
  // changes it, and nothing is returned when nothing matched over the whole subject.
  static std::optional<std::string> replaceMatches(RegexCache& cache, RXCachedRegex& entry, std::string_view subject,
                                                   std::size_t subjectLength, std::string_view replacement,
                                                   long& count, bool inPlace, Recorded& recorded,
                                                   UErrorCode& status);

 private:
  // One pass over every match; returns the units written. `needed` gets the length ICU asked for.
  static int32_t appendReplacements(RXCachedRegex& entry, const UChar* replacement, int32_t replacementLength,
                                    UChar* output, int32_t capacity, long& count, int64_t& needed,
                                    UErrorCode& status);
};

}  // namespace veltrin::rx
