/*
 * Answers questions about single code points for nameprep: decomposition, combining class,
 * composition, case mapping and set membership. A lookup asks mayHold for one bit before any
 * search, and a clear bit settles the answer. A set bit leads to a binary search of a key-sorted
 * table, or to a linear scan for the two short range lists. Nothing here but the caller's mapping
 * buffer is written, so the lookups may be called in any order.
 */
#include "UnicodeTables.h"

namespace veltrin {
namespace {

// The index of the entry whose key equals `key`, or -1. The bounds start outside the table and close in
// until adjacent; the high bound is then the only candidate.
template <typename Entry, typename KeyBelow, typename IsMatch>
int binarySearch(const Entry* table, int count, KeyBelow keyBelow, IsMatch isMatch) {
  // With keys 10, 20, 30 and key 20 the bounds go from (-1, 3) to (-1, 1) to (0, 1), and entry 1
  // is then compared.
  int low = -1;
  int high = count;
  while (high - low > 1) {
    int middle = low + (high - low) / 2;
    if (keyBelow(table[middle]))
      low = middle;
    else
      high = middle;
  }
  // When every key is below the wanted one, high is still count, so the bound is tested before the
  // entry is read.
  if (high < count && isMatch(table[high])) return high;
  return -1;
}

int searchKeys(const uint32_t* keys, int count, uint32_t key) {
  return binarySearch(keys, count, [&](uint32_t k) { return k < key; }, [&](uint32_t k) { return k == key; });
}

// False when the code point cannot be a key of the table (every code point above U+10FFFF too).
bool mayHold(const uint32_t* bmp, const uint32_t* blocks, uint32_t codePoint) {
  // U+00E9 is 233, so its bit is bit 9 of word 7.
  if (codePoint < 0x10000) return (bmp[codePoint / 32] >> (codePoint % 32)) & 1u;
  // The block bitmap ends with the block of U+10FFFF; a larger value would index past it.
  if (codePoint > 0x10FFFF) return false;
  uint32_t block = codePoint >> kBlockShift;
  return (blocks[block / 32] >> (block % 32)) & 1u;
}

bool inRanges(const CodePointRange* ranges, int count, uint32_t codePoint) {
  for (int i = 0; i < count; ++i) {
    if (codePoint >= ranges[i].first && codePoint <= ranges[i].last) return true;
  }
  return false;
}

}  // namespace

const DecompositionEntry* lookupDecomposition(uint32_t codePoint) {
  if (!mayHold(kDecompositionBMP, kDecompositionBlocks, codePoint)) return nullptr;
  int index = searchKeys(kDecompositionKeys, kDecompositionCount, codePoint);
  return index < 0 ? nullptr : &kDecompositionTable[index];
}

uint32_t combiningClassOf(uint32_t codePoint) {
  if (!mayHold(kCombiningClassBMP, kCombiningClassBlocks, codePoint)) return 0;
  int index = binarySearch(
      kCombiningClassTable, kCombiningClassCount,
      [&](const CombiningClassEntry& e) { return e.codePoint < codePoint; },
      [&](const CombiningClassEntry& e) { return e.codePoint == codePoint; });
  return index < 0 ? 0 : kCombiningClassTable[index].combiningClass;
}

uint32_t lookupComposition(uint32_t first, uint32_t second) {
  if (!mayHold(kCompositionBMP, kCompositionBlocks, first)) return 0;
  // The order must match the table's sorting, by first and then second, although the struct stores
  // second ahead of first.
  int index = binarySearch(
      kCompositionTable, kCompositionCount,
      [&](const CompositionEntry& e) { return e.first < first || (e.first == first && e.second < second); },
      [&](const CompositionEntry& e) { return e.first == first && e.second == second; });
  return index < 0 ? 0 : kCompositionTable[index].composite;
}

int lookupCaseMapping(uint32_t codePoint, uint32_t* mapping) {
  if (!mayHold(kCaseMappingBMP, kCaseMappingBlocks, codePoint)) return -1;
  int index = searchKeys(kCaseMappingKeys, kCaseMappingCount, codePoint);
  if (index < 0) return -1;
  const CaseMappingEntry& entry = kCaseMappingTable[index];
  if (mapping) {
    // Only count slots are written; the rest of the caller's buffer keeps its old contents.
    for (uint32_t i = 0; i < entry.count; ++i) mapping[i] = entry.mapping[i];
  }
  return static_cast<int>(entry.count);
}

bool isProhibitedCodePoint(uint32_t codePoint) {
  return mayHold(kProhibitedBMP, kProhibitedBlocks, codePoint) && inRanges(kProhibitedTable, kProhibitedCount, codePoint);
}

bool isRandALCat(uint32_t codePoint) {
  if (codePoint == 0 || !mayHold(kRandALCatBMP, kRandALCatBlocks, codePoint)) return false;
  return searchKeys(kRandALCatTable, kRandALCatCount, codePoint) >= 0;
}

bool isLCat(uint32_t codePoint) {
  return mayHold(kLCatBMP, kLCatBlocks, codePoint) && inRanges(kLCatTable, kLCatCount, codePoint);
}

}  // namespace veltrin
