/*
 * Runs ICU over the text already set in a cached entry and turns the hits into ranges, then into
 * strings. findRanges calls findNextMatch in a loop and reads groups through captureRange, filling
 * one flat list that the build functions cut into strings, per-match arrays or dictionaries. The
 * entry is the shared state: its last search and last match decide whether a step reuses an
 * answer, continues in ICU or starts afresh. Groups must be read before the next step, since ICU
 * holds one match at a time.
 */
#include "Classes/store/RegexFinder.h"

#include "Classes/store/RegexText.h"

namespace veltrin::rx {

using platform::foundation::NotFound;

// ICU counts from the start of the text it was given, so the location of that text is added back.
// With setToRange starting at 10 and a group from 3 to 7, the result is {13, 4}.
Range RegexFinder::captureRange(const RXCachedRegex& entry, int group, UErrorCode& status) {
  int32_t start = uregex_start(entry.icu_regex, group, &status);
  // ICU gives -1 for a group that took no part. Warnings are negative codes and pass this test.
  if (status <= U_ZERO_ERROR && start != -1) {
    int32_t end = uregex_end(entry.icu_regex, group, &status);
    return Range{entry.setToRange.location + static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
  }
  return Range{};
}

bool RegexFinder::findNextMatch(RXCachedRegex& entry, Range& search, bool update, bool continuing,
                                UErrorCode& status) {
  bool found = false;
  const std::size_t setEnd = entry.setToRange.end();
  if (search == entry.lastFindRange && (entry.lastMatchRange.length != 0 || entry.lastMatchRange.location == NotFound)) {
    // The same question as last time: the answer is still valid.
    found = entry.lastMatchRange.location != NotFound;
  } else {
    const Range last = entry.lastMatchRange;
    const std::size_t bump = (last.location != NotFound && last.length == 0 && last.location < setEnd) ? 1 : 0;
    // Asked afresh the same question whose answer was an empty match, ICU must search again: continuing
    // would step past that match and answer "no match" the second time.
    const bool askedAgain = !continuing && search == entry.lastFindRange;
    entry.lastFindRange = search;
    UBool matched;
    // findNext ignores `search` and goes on from ICU's own position, so the search must start
    // exactly where the last match left off. In a run over an empty subject, {0, 0} is asked again
    // after the empty match at 0; `continuing` sends it here, and ICU reports no further match.
    if (last.location != NotFound && search.location == last.end() + bump && !askedAgain) {
      matched = uregex_findNext(entry.icu_regex, &status);
    } else {
      matched = uregex_find(entry.icu_regex, static_cast<int32_t>(search.location - entry.setToRange.location),
                            &status);
    }
    if (matched && status <= U_ZERO_ERROR) {
      found = true;
      entry.lastMatchRange = captureRange(entry, 0, status);
    }
  }
  // captureRange can fail after a match was found, so the match is withdrawn and the remembered
  // state cleared.
  if (U_FAILURE(status)) {
    found = false;
    entry.lastFindRange = Range{};
  }
  if (!found) {
    entry.lastFindRange = entry.lastMatchRange = Range{};
    if (update) search = Range{search.end(), 0};
  } else if (update) {
    const Range match = entry.lastMatchRange;
    // From search {0, 10}, a match {3, 2} leaves {5, 5} and an empty match {3, 0} leaves {4, 6}.
    // The cap below keeps the unsigned length from wrapping.
    std::size_t next = match.end() + ((match.length == 0 && match.location < setEnd) ? 1 : 0);
    if (next > search.end()) next = search.end();
    search.length -= next - search.location;
    search.location = next;
  }
  return found;
}

bool RegexFinder::findRanges(RXCachedRegex& entry, int op, RXFindAll& findAll, Recorded& recorded,
                             UErrorCode& status) {
  const int code = op & RXOpMask;
  const int groups = entry.captureCount;
  std::vector<Range>& ranges = findAll.ranges;
  ranges.clear();
  std::size_t lastEnd = findAll.searchRange.location;
  Range search = findAll.searchRange;
  std::size_t kept = 0;

  // The limit counts ranges, not matches: with a limit of 1 and two groups, the first match adds
  // three ranges and ends the loop.
  while (static_cast<long>(ranges.size()) < findAll.findLimit) {
    bool found;
    for (;;) {
      found = findNextMatch(entry, search, true, findAll.continuing, status);
      findAll.continuing = true;
      findAll.remainingRange = search;
      if (!found || U_FAILURE(status)) break;
      // A split never takes an empty match right where the previous one ended as a separator.
      if (code == RXOpSplit && entry.lastMatchRange.length == 0 && entry.lastMatchRange.location == lastEnd) continue;
      break;
    }
    if (!found || U_FAILURE(status)) break;

    const Range match = entry.lastMatchRange;
    const std::size_t first = ranges.size();
    switch (code) {
      case RXOpSplit:
      case RXOpCaptureArrays:
      case RXOpCaptures:
      case RXOpDictionary:
      case RXOpDictionaries:
        ranges.push_back(code == RXOpSplit ? Range{lastEnd, match.location - lastEnd} : match);
        for (int group = 1; group <= groups; ++group) {
          ranges.push_back(captureRange(entry, group, status));
          if (U_FAILURE(status)) return false;
        }
        break;
      case RXOpMatches:
        ranges.push_back(findAll.capture == 0 ? match : captureRange(entry, findAll.capture, status));
        if (U_FAILURE(status)) return false;
        break;
      default:
        if (!recorded) {
          recorded = RegexErrors::assertionRecord(
              "BOOL rkl_findRanges(RXCachedRegex *, RXRegexOp, RXFindAll *, id *, int32_t *)", __FILE__, __LINE__,
              "Unknown regexOp.");
        }
        return false;
    }
    if (ranges[first].length != 0) kept = ranges.size();
    lastEnd = match.end();
  }
  if (U_FAILURE(status)) return false;

  if (code == RXOpSplit) {
    // The text after the last match is the last piece; trailing empty pieces are dropped.
    const std::size_t end = findAll.searchRange.end();
    if (lastEnd != end) {
      ranges.push_back(Range{lastEnd, end - lastEnd});
      findAll.tailRangesAdded += 1;
      kept = ranges.size();
    }
    // Splitting "a,b,," at commas collects {0, 1}, {2, 1} and the empty {4, 0}. The last match
    // ends at 5, so no tail is added, and `kept` is 2, which leaves "a" and "b". Empty pieces
    // before a piece with text stay.
    ranges.resize(kept);
  }
  return true;
}

std::string RegexFinder::substring(const RXCachedRegex& entry, Range range) {
  if (range.length == 0 || range.location == NotFound) return std::string();
  return RegexText::toUtf8(entry.setToUniChar + range.location, range.length);
}

std::vector<std::string> RegexFinder::buildStringArray(const RXCachedRegex& entry, const std::vector<Range>& ranges) {
  std::vector<std::string> strings;
  strings.reserve(ranges.size());
  for (const Range& range : ranges) strings.push_back(substring(entry, range));
  return strings;
}

std::vector<std::vector<std::string>> RegexFinder::buildNestedStringArray(const RXCachedRegex& entry,
                                                                          const std::vector<Range>& ranges) {
  // Each match fills one slot for itself and one for each group, so six ranges with two groups are
  // two matches.
  const std::size_t perMatch = static_cast<std::size_t>(entry.captureCount) + 1;
  std::vector<std::vector<std::string>> matches;
  matches.reserve(ranges.size() / perMatch);
  for (std::size_t start = 0; start + perMatch <= ranges.size(); start += perMatch) {
    std::vector<std::string> strings;
    strings.reserve(perMatch);
    for (std::size_t i = 0; i < perMatch; ++i) strings.push_back(substring(entry, ranges[start + i]));
    matches.push_back(std::move(strings));
  }
  return matches;
}

std::vector<CaptureDictionary> RegexFinder::buildDictionaries(const RXCachedRegex& entry,
                                                              const std::vector<Range>& ranges,
                                                              std::size_t keyCount, const std::string_view* keys,
                                                              const int* captures) {
  const std::size_t perMatch = static_cast<std::size_t>(entry.captureCount) + 1;
  std::vector<CaptureDictionary> dictionaries;
  dictionaries.reserve(ranges.size() / perMatch);
  for (std::size_t start = 0; start + perMatch <= ranges.size(); start += perMatch) {
    CaptureDictionary dictionary;
    for (std::size_t k = 0; k < keyCount; ++k) {
      // The index is not checked here; it must lie between 0 and captureCount.
      const Range range = ranges[start + static_cast<std::size_t>(captures[k])];
      if (range.location == NotFound) continue;
      // Keys are compared by their text: the same name given twice is one key, the later group wins.
      dictionary[std::string(keys[k])] = substring(entry, range);
    }
    dictionaries.push_back(std::move(dictionary));
  }
  return dictionaries;
}

}  // namespace veltrin::rx
