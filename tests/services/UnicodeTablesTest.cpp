// The generated tables: their sizes, a few entries checked by hand, and every search at its table's ends.
#include <gtest/gtest.h>

#include "Classes/services/UnicodeTables.h"

namespace veltrin {
namespace {

// Checks the generated lookup tables in three passes: their order, a few entries with known
// answers, and searches at the edges. The order comes first because lookups that rely on sorted
// keys can miss entries or find the wrong one if a key is out of place or repeated. The tables are
// constant and shared by all three tests, which can therefore run in any order.
TEST(UnicodeTables, AreSortedWithoutRepeats) {
  for (int i = 1; i < kDecompositionCount; ++i)
    ASSERT_LT(kDecompositionTable[i - 1].codePoint, kDecompositionTable[i].codePoint) << i;
  for (int i = 1; i < kCombiningClassCount; ++i)
    ASSERT_LT(kCombiningClassTable[i - 1].codePoint, kCombiningClassTable[i].codePoint) << i;
  for (int i = 1; i < kCompositionCount; ++i) {
    const CompositionEntry& a = kCompositionTable[i - 1];
    const CompositionEntry& b = kCompositionTable[i];
    // The key is the pair, ordered by first and then by second, so the same first may repeat as
    // long as second grows.
    ASSERT_TRUE(a.first < b.first || (a.first == b.first && a.second < b.second)) << i;
  }
  for (int i = 1; i < kCaseMappingCount; ++i)
    ASSERT_LT(kCaseMappingTable[i - 1].codePoint, kCaseMappingTable[i].codePoint) << i;
  for (int i = 1; i < kRandALCatCount; ++i) ASSERT_LT(kRandALCatTable[i - 1], kRandALCatTable[i]) << i;
  // Ranges include their last value, and the + 1 also rejects ranges that merely touch: one ending
  // at 5 and one starting at 6 fail, since 6 < 6 is false, and should be a single range.
  for (int i = 1; i < kLCatCount; ++i) ASSERT_LT(kLCatTable[i - 1].last + 1, kLCatTable[i].first) << i;
  for (int i = 1; i < kProhibitedCount; ++i) ASSERT_LT(kProhibitedTable[i - 1].last + 1, kProhibitedTable[i].first) << i;
}

TEST(UnicodeTables, HoldTheUnicode32Entries) {
  // A compatibility mapping: the diaeresis becomes a space and a combining mark. The slot after
  // the counted ones reads as zero.
  const DecompositionEntry* diaeresis = lookupDecomposition(0x00A8);
  ASSERT_NE(diaeresis, nullptr);
  EXPECT_EQ(diaeresis->count, 2u);
  EXPECT_EQ(diaeresis->mapping[0], 0x20u);
  EXPECT_EQ(diaeresis->mapping[1], 0x308u);
  EXPECT_EQ(diaeresis->mapping[2], 0u);
  const DecompositionEntry* longest = lookupDecomposition(0xFDFA);
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(longest->count, 18u);
  EXPECT_EQ(lookupDecomposition(0xAC00), nullptr) << "Hangul is computed, not tabled";

  EXPECT_EQ(combiningClassOf(0x0301), 230u);
  EXPECT_EQ(combiningClassOf(0x0334), 1u);
  EXPECT_EQ(combiningClassOf(0x0345), 240u);
  // Zero is the class of an ordinary starter, and also the answer for a code point with no entry.
  EXPECT_EQ(combiningClassOf('a'), 0u);

  EXPECT_EQ(lookupComposition('e', 0x0301), 0xE9u);
  EXPECT_EQ(lookupComposition(0x0308, 0x0301), 0x0344u) << "non-starter decompositions stay in the table";
  // Zero stands for "these two do not compose".
  EXPECT_EQ(lookupComposition(0x0915, 0x093C), 0u) << "U+0958 is a composition exclusion";

  uint32_t mapping[kCaseMappingSlots] = {};
  // The result is the number of code points written: sharp s gives 2. Zero means the character
  // maps to nothing, as the soft hyphen does, while -1 means there is no entry, so callers must
  // keep the two apart.
  EXPECT_EQ(lookupCaseMapping(0x00DF, mapping), 2);
  EXPECT_EQ(mapping[0], 's');
  EXPECT_EQ(mapping[1], 's');
  EXPECT_EQ(lookupCaseMapping(0x0130, mapping), 2);
  EXPECT_EQ(mapping[1], 0x307u);
  EXPECT_EQ(lookupCaseMapping(0x00AD, mapping), 0);
  EXPECT_EQ(lookupCaseMapping('a', mapping), -1);
  EXPECT_EQ(lookupCaseMapping(0x13A0, mapping), -1) << "Cherokee had no lower case in Unicode 3.2";
  EXPECT_EQ(lookupCaseMapping(0x10A0, mapping), -1) << "nor had Georgian";

  EXPECT_TRUE(isProhibitedCodePoint(0xE000));
  EXPECT_TRUE(isProhibitedCodePoint(0x3000));
  EXPECT_TRUE(isProhibitedCodePoint(0xDC00));
  EXPECT_FALSE(isProhibitedCodePoint('-'));
  EXPECT_TRUE(isRandALCat(0x05D0));
  // U+05BF directly follows a right-to-left character but is a combining mark, so a search that
  // settles for the nearest entry would fail here.
  EXPECT_FALSE(isRandALCat(0x05BE + 1));
  EXPECT_FALSE(isRandALCat(0));
  EXPECT_TRUE(isLCat('a'));
  EXPECT_FALSE(isLCat('1'));
}

// Every table answers for its first and last keys and for the keys just outside them.
TEST(UnicodeTables, SearchesFindBothEndsAndNothingBeyond) {
  const DecompositionEntry& firstD = kDecompositionTable[0];
  const DecompositionEntry& lastD = kDecompositionTable[kDecompositionCount - 1];
  // Compares addresses: the lookup must hand back the table's own entry.
  EXPECT_EQ(lookupDecomposition(firstD.codePoint), &firstD);
  EXPECT_EQ(lookupDecomposition(lastD.codePoint), &lastD);
  EXPECT_EQ(lookupDecomposition(firstD.codePoint - 1), nullptr);
  EXPECT_EQ(lookupDecomposition(lastD.codePoint + 1), nullptr);
  // The largest 32-bit key, where a search that adds one to the key would wrap to 0.
  EXPECT_EQ(lookupDecomposition(0xFFFFFFFFu), nullptr);

  const CombiningClassEntry& firstC = kCombiningClassTable[0];
  const CombiningClassEntry& lastC = kCombiningClassTable[kCombiningClassCount - 1];
  EXPECT_EQ(combiningClassOf(firstC.codePoint), firstC.combiningClass);
  EXPECT_EQ(combiningClassOf(lastC.codePoint), lastC.combiningClass);
  EXPECT_EQ(combiningClassOf(firstC.codePoint - 1), 0u);
  EXPECT_EQ(combiningClassOf(lastC.codePoint + 1), 0u);

  const CompositionEntry& firstP = kCompositionTable[0];
  const CompositionEntry& lastP = kCompositionTable[kCompositionCount - 1];
  EXPECT_EQ(lookupComposition(firstP.first, firstP.second), firstP.composite);
  EXPECT_EQ(lookupComposition(lastP.first, lastP.second), lastP.composite);
  // Only the second half of the pair moves, so the search must compare both halves to miss it.
  EXPECT_EQ(lookupComposition(firstP.first, firstP.second - 1), 0u);
  EXPECT_EQ(lookupComposition(lastP.first, lastP.second + 1), 0u);
  EXPECT_EQ(lookupComposition(0xFFFFFFFFu, 0xFFFFFFFFu), 0u);

  const CaseMappingEntry& firstM = kCaseMappingTable[0];
  const CaseMappingEntry& lastM = kCaseMappingTable[kCaseMappingCount - 1];
  // A null buffer is allowed and yields just the count.
  EXPECT_EQ(lookupCaseMapping(firstM.codePoint, nullptr), static_cast<int>(firstM.count));
  EXPECT_EQ(lookupCaseMapping(lastM.codePoint, nullptr), static_cast<int>(lastM.count));
  EXPECT_EQ(lookupCaseMapping(firstM.codePoint - 1, nullptr), -1);
  EXPECT_EQ(lookupCaseMapping(lastM.codePoint + 1, nullptr), -1);

  EXPECT_TRUE(isRandALCat(kRandALCatTable[0]));
  EXPECT_TRUE(isRandALCat(kRandALCatTable[kRandALCatCount - 1]));
  EXPECT_FALSE(isRandALCat(kRandALCatTable[0] - 1));
  EXPECT_FALSE(isRandALCat(kRandALCatTable[kRandALCatCount - 1] + 1));

  // In the range tables both first and last belong to the range; the first value outside is last +
  // 1.
  EXPECT_TRUE(isProhibitedCodePoint(kProhibitedTable[0].first));
  EXPECT_TRUE(isProhibitedCodePoint(kProhibitedTable[kProhibitedCount - 1].last));
  EXPECT_FALSE(isProhibitedCodePoint(kProhibitedTable[kProhibitedCount - 1].last + 1));
  EXPECT_TRUE(isLCat(kLCatTable[0].first));
  EXPECT_TRUE(isLCat(kLCatTable[kLCatCount - 1].last));
  EXPECT_FALSE(isLCat(kLCatTable[0].first - 1));
  EXPECT_FALSE(isLCat(kLCatTable[kLCatCount - 1].last + 1));
}

}  // namespace
}  // namespace veltrin
