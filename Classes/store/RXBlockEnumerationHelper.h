#pragma once
// The private state of one block enumeration: a clone of the compiled expression and a copy of the
// subject, so blocks run without the cache lock and whatever they do to the caller's text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/store/RXCachedRegex.h"
#include "Classes/store/RXSubjectBuffer.h"
#include "Classes/store/RegexErrors.h"

namespace veltrin::rx {

class RXBlockEnumerationHelper {
 public:
  // nullptr when the pattern does not compile (the error goes to `error`) or ICU refuses the text;
  // raises what the set-up recorded.
  static std::unique_ptr<RXBlockEnumerationHelper> create(std::string_view regex, RXRegexOptions options,
                                                          std::string_view subject, Range range,
                                                          platform::foundation::Error* error);

  RXCachedRegex cachedRegex;
  RXSubjectBuffer buffer;
  std::vector<Range> scratchRanges;

  // The subject's text of `range`, viewed in a UTF-8 copy made on first use.
  std::string_view window(Range range);

 private:
  RXBlockEnumerationHelper() = default;
  std::string windowText_;
  std::vector<std::uint32_t> windowOffsets_;  // byte offset of each UTF-16 unit, plus the end
};

}  // namespace veltrin::rx
