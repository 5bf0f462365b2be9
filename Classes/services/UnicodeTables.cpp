#include "UnicodeTables.h"

namespace veltrin {
namespace {

// The index of the entry whose key equals `key`, or -1. The bounds start outside the table and close in
// until adjacent; the high bound is then the only candidate.
template <typename Entry, typename Compare>
int binarySearch(const Entry* table, int count, Compare keyBelow, auto isMatch) {
  int low = -1;
  int high = count;
  while (high - low > 1) {
    int middle = low + (high - low) / 2;
    if (keyBelow(table[middle]))
      low = middle;
    else
      high = middle;
  }
  if (high < count && isMatch(table[high])) return high;
  return -1;
}

bool inRanges(const CodePointRange* ranges, int count, uint32_t codePoint) {
  for (int i = 0; i < count; ++i) {
    if (codePoint >= ranges[i].first && codePoint <= ranges[i].last) return true;
  }
  return false;
}

}  // namespace

const DecompositionEntry* lookupDecomposition(uint32_t codePoint) {
  int index = binarySearch(
      kDecompositionTable, kDecompositionCount,
      [&](const DecompositionEntry& e) { return e.codePoint < codePoint; },
      [&](const DecompositionEntry& e) { return e.codePoint == codePoint; });
  return index < 0 ? nullptr : &kDecompositionTable[index];
}

uint32_t combiningClassOf(uint32_t codePoint) {
  int index = binarySearch(
      kCombiningClassTable, kCombiningClassCount,
      [&](const CombiningClassEntry& e) { return e.codePoint < codePoint; },
      [&](const CombiningClassEntry& e) { return e.codePoint == codePoint; });
  return index < 0 ? 0 : kCombiningClassTable[index].combiningClass;
}

uint32_t lookupComposition(uint32_t first, uint32_t second) {
  int index = binarySearch(
      kCompositionTable, kCompositionCount,
      [&](const CompositionEntry& e) { return e.first < first || (e.first == first && e.second < second); },
      [&](const CompositionEntry& e) { return e.first == first && e.second == second; });
  return index < 0 ? 0 : kCompositionTable[index].composite;
}

int lookupCaseMapping(uint32_t codePoint, uint32_t* mapping) {
  int index = binarySearch(
      kCaseMappingTable, kCaseMappingCount,
      [&](const CaseMappingEntry& e) { return e.codePoint < codePoint; },
      [&](const CaseMappingEntry& e) { return e.codePoint == codePoint; });
  if (index < 0) return -1;
  const CaseMappingEntry& entry = kCaseMappingTable[index];
  if (mapping) {
    for (uint32_t i = 0; i < entry.count; ++i) mapping[i] = entry.mapping[i];
  }
  return static_cast<int>(entry.count);
}

bool isProhibitedCodePoint(uint32_t codePoint) { return inRanges(kProhibitedTable, kProhibitedCount, codePoint); }

bool isRandALCat(uint32_t codePoint) {
  if (codePoint == 0) return false;
  return binarySearch(
             kRandALCatTable, kRandALCatCount, [&](uint32_t e) { return e < codePoint; },
             [&](uint32_t e) { return e == codePoint; }) >= 0;
}

bool isLCat(uint32_t codePoint) { return inRanges(kLCatTable, kLCatCount, codePoint); }

}  // namespace veltrin
