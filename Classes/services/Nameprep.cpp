/*
 * Turns a label into its nameprep form in stages: optional UTF-16 decoding, mapping, decomposition
 * with reordering of marks, composition, then the prohibited and bidi checks. Each stage relies on
 * the one before it, and the first nonzero code ends the run. The stages pass code points through
 * fixed stack buffers, so long input fails with a code instead of growing a buffer. A failing
 * function may already have written part of its output, so callers must use the output only after
 * kOK.
 */
#include "Nameprep.h"

#include "UnicodeTables.h"

namespace veltrin {
namespace {

using namespace nameprep;

constexpr uint32_t kSBase = 0xAC00;
constexpr uint32_t kLBase = 0x1100;
constexpr uint32_t kVBase = 0x1161;
constexpr uint32_t kTBase = 0x11A7;
constexpr uint32_t kLCount = 19;
constexpr uint32_t kVCount = 21;
constexpr uint32_t kTCount = 28;
// 21 vowels times 28 trailing choices give 588 syllables for each leading consonant; 19 times 588
// gives 11172 in all.
constexpr uint32_t kNCount = kVCount * kTCount;
constexpr uint32_t kSCount = kLCount * kNCount;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

int runPipeline(const uint32_t* codePoints, int count, uint32_t* output, int* length, uint32_t* prohibited) {
  uint32_t mapped[kBufferSize];
  // Mapping is limited to 256 code points here, even when the caller's output buffer is larger.
  int mappedLength = kBufferSize;
  if (int rc = mapCodePoints(codePoints, count, mapped, &mappedLength)) return rc;
  if (int rc = nfkcNormalize(mapped, mappedLength, output, length)) return rc;
  // The checks read the normalised output, because mapping and normalisation can add or remove the
  // code points they look for. By now output and length are already filled in, even if a check
  // then fails.
  if (int rc = checkProhibited(output, *length, prohibited)) return rc;
  return checkBidi(output, *length);
}

}  // namespace

int nameprepUTF16(const char16_t* units, int count, uint32_t* output, int* length, uint32_t* prohibited) {
  // A caller may pass null for prohibited; the scratch slot lets the rest of the code write
  // through the pointer regardless.
  uint32_t scratch = 0;
  if (!prohibited) prohibited = &scratch;
  *prohibited = 0;
  if (!output || !length) return kMissingArgument;
  uint32_t codePoints[kBufferSize];
  int codePointCount = kBufferSize;
  if (int rc = utf16ToUTF32(units, count, codePoints, &codePointCount)) return rc;
  return runPipeline(codePoints, codePointCount, output, length, prohibited);
}

int nameprepUTF32(const uint32_t* codePoints, int count, uint32_t* output, int* length, uint32_t* prohibited) {
  uint32_t scratch = 0;
  if (!prohibited) prohibited = &scratch;
  *prohibited = 0;
  if (!codePoints || !output || !length || count < 0) return kMissingArgument;
  return runPipeline(codePoints, count, output, length, prohibited);
}

int mapCodePoints(const uint32_t* codePoints, int count, uint32_t* output, int* length) {
  if (!codePoints || !output || !length || count < 0 || *length < 0) return kMissingArgument;
  int capacity = *length;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t mapping[kCaseMappingSlots];
    int mappedCount = lookupCaseMapping(codePoints[i], mapping);
    // A negative count means the table has no entry, so the code point maps to itself. A count of
    // 0 is different: the code point is dropped.
    if (mappedCount < 0) {
      mapping[0] = codePoints[i];
      mappedCount = 1;
    }
    if (written + mappedCount > capacity) return kTooLong;
    for (int j = 0; j < mappedCount; ++j) output[written++] = mapping[j];
  }
  // Reached both for empty input and for input made up entirely of dropped code points.
  if (written == 0) return kMappedToNothing;
  *length = written;
  return kOK;
}

int nfkcNormalize(const uint32_t* codePoints, int count, uint32_t* output, int* length) {
  if (!codePoints || !output || !length || count < 0) return kMissingArgument;
  if (count == 0) return kEmptyString;
  uint32_t decomposed[kBufferSize];
  int decomposedLength = kBufferSize;
  if (int rc = canonicalDecompose(codePoints, count, decomposed, &decomposedLength)) return rc;
  // Composition never lengthens the string, so it can work in place; the caller's capacity is
  // compared with the composed length.
  canonicalCompose(decomposed, &decomposedLength);
  if (decomposedLength > *length) return kTooLong;
  for (int i = 0; i < decomposedLength; ++i) output[i] = decomposed[i];
  *length = decomposedLength;
  return kOK;
}

int canonicalDecompose(const uint32_t* codePoints, int count, uint32_t* output, int* length) {
  if (!codePoints || !output || !length || count < 0) return kMissingArgument;
  int capacity = *length;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    // Zero ends a decomposition list, so a zero in the input could not be told from the end of
    // one.
    if (codePoints[i] == 0) return kZeroCodePoint;
    uint32_t list[kDecompositionListSize];
    list[0] = 0;  // an empty list: appends keep it terminated
    decomposeCodePoint(0, codePoints[i], list);
    for (int j = 0; list[j] != 0; ++j) {
      // Moves a mark left past marks of a higher class. For a base followed by marks of class 230
      // and then 220, the 220 mark is inserted before the 230 one. The strict comparison keeps
      // marks of equal class in their input order, and a base character, class 0, stops the walk.
      uint32_t combiningClass = combiningClassOf(list[j]);
      int index = written;
      if (combiningClass != 0) {
        while (index > 0 && combiningClassOf(output[index - 1]) > combiningClass) --index;
      }
      if (int rc = insertCodePoint(output, &written, capacity, index, list[j])) return rc;
    }
  }
  *length = written;
  return kOK;
}

void canonicalCompose(uint32_t* codePoints, int* length) {
  if (!codePoints || !length || *length < 1) return;
  int n = *length;
  uint32_t starter = codePoints[0];
  int starterIndex = 0;
  int outputLength = 1;
  // 256 exceeds each combining class, so if the string opens with a mark, the next code point is
  // blocked from composing with it.
  uint32_t lastClass = combiningClassOf(starter) == 0 ? 0 : 256;
  for (int i = 1; i < n; ++i) {
    uint32_t ch = codePoints[i];
    uint32_t combiningClass = combiningClassOf(ch);
    uint32_t composite = composeHangulPair(starter, ch);
    if (composite == 0) composite = lookupComposition(starter, ch);
    // lastClass is the class of the last code point kept. After a kept mark of class 220, another
    // 220 mark or a base character is blocked from the starter, but a 230 mark can still compose.
    // Zero means no kept mark stands in between.
    if (composite != 0 && !(combiningClass <= lastClass && lastClass != 0)) {
      codePoints[starterIndex] = composite;
      starter = composite;
      // The absorbed code point is not written and lastClass stays as it was, since nothing new
      // now stands between the starter and what follows.
      continue;
    }
    if (combiningClass == 0) {
      starter = ch;
      starterIndex = outputLength;
    }
    codePoints[outputLength++] = ch;
    lastClass = combiningClass;
  }
  *length = outputLength;
}

void decomposeCodePoint(int depth, uint32_t codePoint, uint32_t* list) {
  // Stops runaway recursion; a code point reached at this depth is dropped, not appended.
  if (depth >= kMaximumDecompositionDepth) return;
  uint32_t jamo[3];
  if (int jamoCount = decomposeHangul(codePoint, jamo)) {
    for (int i = 0; i < jamoCount; ++i) decomposeCodePoint(depth + 1, jamo[i], list);
    return;
  }
  if (const DecompositionEntry* entry = lookupDecomposition(codePoint)) {
    // A mapping may contain code points that decompose further, so each one goes through the whole
    // procedure again.
    for (uint32_t i = 0; i < entry->count; ++i) decomposeCodePoint(depth + 1, entry->mapping[i], list);
    return;
  }
  appendCodePoints(list, &codePoint, 1);
}

int decomposeHangul(uint32_t codePoint, uint32_t jamo[3]) {
  uint32_t sIndex = codePoint - kSBase;  // wraps above every syllable when below SBase
  if (codePoint < kSBase || sIndex >= kSCount) return 0;
  // For U+D55C the index is 10588: 10588 / 588 = 18 gives U+1112, the remainder 4 gives vowel 0,
  // U+1161, and trailing index 4 gives U+11AB.
  jamo[0] = kLBase + sIndex / kNCount;
  jamo[1] = kVBase + (sIndex % kNCount) / kTCount;
  if (sIndex % kTCount == 0) return 2;
  jamo[2] = kTBase + sIndex % kTCount;
  return 3;
}

uint32_t composeHangulPair(uint32_t first, uint32_t second) {
  // A leading consonant and a vowel make a syllable without a trailing consonant: U+1112 and
  // U+1161 give U+D558.
  if (first >= kLBase && first - kLBase < kLCount && second >= kVBase && second - kVBase < kVCount)
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  // Only a syllable that has no trailing consonant yet can take one: U+D558 and U+11AB give
  // U+D55C. kTBase itself stands for no trailing consonant, hence the strict comparison.
  if (first >= kSBase && first - kSBase < kSCount && (first - kSBase) % kTCount == 0 && second > kTBase &&
      second - kTBase <= kTCount - 1)
    return first + (second - kTBase);
  return 0;
}

int insertCodePoint(uint32_t* codePoints, int* length, int capacity, int index, uint32_t codePoint) {
  if (*length >= capacity) return kTooLong;
  // Copies from the end downwards so that no code point is overwritten before it has moved.
  for (int i = *length; i > index; --i) codePoints[i] = codePoints[i - 1];
  codePoints[index] = codePoint;
  ++*length;
  return kOK;
}

void appendCodePoints(uint32_t* list, const uint32_t* codePoints, int count) {
  int at = codePointListLength(list);
  // The last slot is kept for the terminating 0.
  for (int i = 0; i < count && at < kDecompositionListSize - 1; ++i) list[at++] = codePoints[i];
  list[at] = 0;
}

int codePointListLength(const uint32_t* list) {
  int n = 0;
  while (n < kDecompositionListSize && list[n] != 0) ++n;
  return n;
}

int checkProhibited(const uint32_t* codePoints, int count, uint32_t* prohibited) {
  for (int i = 0; i < count; ++i) {
    if (codePoints[i] > kLastCodePoint) return kAboveUnicode;
    if (isProhibitedCodePoint(codePoints[i])) {
      if (prohibited) *prohibited = codePoints[i];
      return kProhibited;
    }
  }
  return kOK;
}

int checkBidi(const uint32_t* codePoints, int count) {
  if (count < 1) return kOK;
  bool anyRandAL = false;
  for (int i = 0; i < count && !anyRandAL; ++i) anyRandAL = isRandALCat(codePoints[i]);
  if (!anyRandAL) return kOK;
  // Once one right-to-left character occurs, both ends must be right-to-left, so a label ending in
  // a digit fails here.
  if (!isRandALCat(codePoints[0]) || !isRandALCat(codePoints[count - 1])) return kBidiEnds;
  for (int i = 0; i < count; ++i) {
    if (isLCat(codePoints[i])) return kBidiMixed;
  }
  return kOK;
}

int utf16ToUTF32(const char16_t* units, int count, uint32_t* output, int* length) {
  if (!units || !output || !length || count < 0) return kMissingArgument;
  int capacity = *length;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t unit = units[i];
    uint32_t codePoint = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return kUnpairedSurrogate;
      // D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600. The extra increment then skips
      // the low half.
      codePoint = (unit - 0xD800) * 0x400 + (units[i + 1] - 0xDC00) + 0x10000;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return kUnpairedSurrogate;
    }
    if (written >= capacity) return kBufferTooSmall;
    output[written++] = codePoint;
  }
  *length = written;
  return kOK;
}

int utf32ToUTF16(const uint32_t* codePoints, int count, char16_t* output, int* length) {
  if (!codePoints || !output || !length || count < 0) return kMissingArgument;
  int capacity = *length;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t codePoint = codePoints[i];
    // Surrogate values are not characters, and written singly they would read as half of a pair.
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > kLastCodePoint) return kNotUTF16;
    if (codePoint < 0x10000) {
      if (written >= capacity) return kBufferTooSmall;
      output[written++] = static_cast<char16_t>(codePoint);
    } else {
      // Checks room for both halves first, so a pair is never split at the end of the buffer.
      if (written + 2 > capacity) return kBufferTooSmall;
      output[written++] = static_cast<char16_t>(((codePoint - 0x10000) >> 10) + 0xD800);
      output[written++] = static_cast<char16_t>(((codePoint - 0x10000) & 0x3FF) + 0xDC00);
    }
  }
  *length = written;
  return kOK;
}

}  // namespace veltrin
