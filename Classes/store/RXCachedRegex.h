#pragma once
// One compiled expression of the cache, with the subject range its ICU text is set to and the
// last find it answered (so a repeated question needs no new search).
#include <cstdint>
#include <string>

#include <unicode/uregex.h>

#include "Classes/store/RXSubjectBuffer.h"
#include "Classes/store/RegexTypes.h"

namespace veltrin::rx {

class RXCachedRegex {
 public:
  std::string regexString;  // own copy of the pattern
  std::size_t regexHash = 0;
  RXRegexOptions options = 0;
  URegularExpression* icu_regex = nullptr;
  int32_t captureCount = -1;

  // The subject: a buffer's copy (for cached entries) or the enumeration's own copy.
  RXSubjectBuffer* buffer = nullptr;
  std::uint64_t bufferGeneration = 0;
  const UChar* setToUniChar = nullptr;
  int32_t setToLength = 0;
  Range setToRange;      // the part of the subject ICU holds as its text
  Range lastFindRange;   // search range of the last find step
  Range lastMatchRange;  // what it found, in subject positions

  RXCachedRegex() = default;
  RXCachedRegex(const RXCachedRegex&) = delete;
  RXCachedRegex& operator=(const RXCachedRegex&) = delete;
  ~RXCachedRegex() { empty(); }

  bool samePattern(std::string_view pattern, RXRegexOptions patternOptions) const {
    return icu_regex && options == patternOptions && regexString.size() == pattern.size() && regexString == pattern;
  }
  // True while the ICU text still comes from the buffer's current copy.
  bool hasSubject() const { return buffer && bufferGeneration == buffer->generation && setToUniChar; }

  // Points the expression at `source` (the whole subject) without setting ICU's text yet.
  void setSubject(RXSubjectBuffer* source);
  // Makes ICU hold exactly `range` of the subject; false when ICU refuses the text.
  bool setSubjectText(Range range, UErrorCode& status);
  // Forgets the subject; ICU is left holding an empty text.
  void dropSubject();
  // Closes the expression and forgets everything.
  void empty();
};

}  // namespace veltrin::rx
