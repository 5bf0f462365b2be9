#pragma once
// The constant Unicode 3.2 and stringprep tables behind nameprep, and their lookups. The tables are
// generated at build time by tools/unicode/generate_idn_tables.py; each is sorted ascending by its key.
#include <cstdint>

namespace veltrin {

inline constexpr int kDecompositionCount = 5143;
inline constexpr int kCombiningClassCount = 327;
inline constexpr int kCompositionCount = 921;
inline constexpr int kCaseMappingCount = 1398;
inline constexpr int kProhibitedCount = 33;
inline constexpr int kRandALCatCount = 1044;
inline constexpr int kLCatCount = 360;

inline constexpr int kDecompositionSlots = 20;
inline constexpr int kCaseMappingSlots = 4;

// One level of a code point's decomposition, canonical or compatibility; zero-filled after `count`.
struct DecompositionEntry {
  uint32_t codePoint;
  uint32_t count;
  uint32_t mapping[kDecompositionSlots];
};

struct CombiningClassEntry {
  uint32_t codePoint;
  uint32_t combiningClass;
};

// A primary composite, sorted by `first`, then `second`.
struct CompositionEntry {
  uint32_t second;
  uint32_t first;
  uint32_t composite;
};

// Table B.1 (count 0: mapped to nothing) merged with table B.2.
struct CaseMappingEntry {
  uint32_t codePoint;
  uint32_t count;
  uint32_t mapping[kCaseMappingSlots];
};

struct CodePointRange {
  uint32_t first;
  uint32_t last;  // inclusive
};

// Search aids: the keys of the two wide tables on their own (the search touches far less memory); for
// each table one bit per code point of the Basic Multilingual Plane telling whether it is a key, and one
// bit per 256-code-point block above it telling whether the block holds any key. Most code points are
// answered without a search.
inline constexpr int kBlockShift = 8;
inline constexpr int kBlockWords = ((0x10FFFF >> kBlockShift) + 1 + 31) / 32;
inline constexpr int kBMPWords = 0x10000 / 32;

extern const DecompositionEntry kDecompositionTable[kDecompositionCount];
extern const CombiningClassEntry kCombiningClassTable[kCombiningClassCount];
extern const CompositionEntry kCompositionTable[kCompositionCount];
extern const CaseMappingEntry kCaseMappingTable[kCaseMappingCount];
extern const CodePointRange kProhibitedTable[kProhibitedCount];
extern const uint32_t kRandALCatTable[kRandALCatCount];
extern const CodePointRange kLCatTable[kLCatCount];
extern const uint32_t kDecompositionKeys[kDecompositionCount];
extern const uint32_t kCaseMappingKeys[kCaseMappingCount];
extern const uint32_t kDecompositionBlocks[kBlockWords];
extern const uint32_t kCombiningClassBlocks[kBlockWords];
extern const uint32_t kCompositionBlocks[kBlockWords];
extern const uint32_t kCaseMappingBlocks[kBlockWords];
extern const uint32_t kProhibitedBlocks[kBlockWords];
extern const uint32_t kRandALCatBlocks[kBlockWords];
extern const uint32_t kLCatBlocks[kBlockWords];
extern const uint32_t kDecompositionBMP[kBMPWords];
extern const uint32_t kCombiningClassBMP[kBMPWords];
extern const uint32_t kCompositionBMP[kBMPWords];
extern const uint32_t kCaseMappingBMP[kBMPWords];
extern const uint32_t kProhibitedBMP[kBMPWords];
extern const uint32_t kRandALCatBMP[kBMPWords];
extern const uint32_t kLCatBMP[kBMPWords];

// The entry for `codePoint`, or nullptr.
const DecompositionEntry* lookupDecomposition(uint32_t codePoint);
// 0 for a code point the table does not hold.
uint32_t combiningClassOf(uint32_t codePoint);
// The primary composite of the pair, or 0 when there is none.
uint32_t lookupComposition(uint32_t first, uint32_t second);
// The number of code points `codePoint` maps to (0 to 4, written to `mapping`), or -1 when it maps to
// itself. `mapping` may be null when only the answer is wanted.
int lookupCaseMapping(uint32_t codePoint, uint32_t* mapping);
bool isProhibitedCodePoint(uint32_t codePoint);
bool isRandALCat(uint32_t codePoint);
bool isLCat(uint32_t codePoint);

}  // namespace veltrin
