#pragma once
// Finding matches with an entry whose ICU text is set: one find step, the find-all loop, and the
// texts of what it collected.
#include <string>
#include <vector>

#include "Classes/store/RXCachedRegex.h"
#include "Classes/store/RXFindAll.h"
#include "Classes/store/RegexErrors.h"

namespace veltrin::rx {

class RegexFinder {
 public:
  // The range of `group` in the last match, in subject positions; {NotFound, 0} for a group that
  // took no part.
  static Range captureRange(const RXCachedRegex& entry, int group, UErrorCode& status);
  // Searches `search`; with `update` the search range moves past the match (past an empty match by
  // one more unit), so no empty match is found twice and matches never overlap.
  // `continuing`: the step follows an earlier step of the same run rather than opening a question.
  static bool findNextMatch(RXCachedRegex& entry, Range& search, bool update, bool continuing, UErrorCode& status);
  // Collects ranges into findAll.ranges as `op` asks; false when the run failed.
  static bool findRanges(RXCachedRegex& entry, int op, RXFindAll& findAll, Recorded& recorded, UErrorCode& status);

  // The subject's text of `range` (empty for an empty or missing range).
  static std::string substring(const RXCachedRegex& entry, Range range);
  static std::vector<std::string> buildStringArray(const RXCachedRegex& entry, const std::vector<Range>& ranges);
  static std::vector<std::vector<std::string>> buildNestedStringArray(const RXCachedRegex& entry,
                                                                      const std::vector<Range>& ranges);
  // One dictionary per match; a key whose group took no part is left out of that match's dictionary.
  static std::vector<CaptureDictionary> buildDictionaries(const RXCachedRegex& entry,
                                                          const std::vector<Range>& ranges, std::size_t keyCount,
                                                          const std::string_view* keys, const int* captures);
};

}  // namespace veltrin::rx
