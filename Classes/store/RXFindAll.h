#pragma once
// The record of one find-all run, and the operation codes that say what a run collects.
#include <climits>
#include <vector>

#include "Classes/store/RegexTypes.h"

namespace veltrin::rx {

enum RXRegexOp : int {
  RXOpSplit = 1,          // the piece before each match, then its groups
  RXOpReplace = 2,        // replacement with a template
  RXOpRange = 3,          // the first match or one of its groups
  RXOpMatches = 4,        // every match, or group `capture` of every match
  RXOpCaptureArrays = 5,  // every match and its groups (with RXOpNested)
  RXOpCaptures = 6,       // the first match and its groups
  RXOpDictionary = 7,     // the first match as a dictionary
  RXOpDictionaries = 8,   // every match as a dictionary
  RXOpInPlace = 0x10,
  RXOpNested = 0x20,
  RXOpMask = 0x0f,
};

struct RXFindAll {
  std::vector<Range>& ranges;
  Range searchRange;
  Range remainingRange;  // the search range left after the latest find step
  long findLimit = INT_MAX;
  int capture = 0;
  long tailRangesAdded = 0;  // final split pieces appended after the last match
  bool continuing = false;   // the run goes on from an earlier run's last match (block enumeration)
};

}  // namespace veltrin::rx
