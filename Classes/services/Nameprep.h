#pragma once
// Nameprep (stringprep's profile for domain-name labels) with Unicode 3.2 NFKC and the UTF-16
// conversions. Every function works over caller buffers and answers a result code (0 is success); where a
// length is passed by pointer it holds the output capacity on entry and the count written on success.
// Nothing here allocates or keeps state.
#include <cstdint>

namespace veltrin {

namespace nameprep {
inline constexpr int kOK = 0;
inline constexpr int kMissingArgument = 1;
inline constexpr int kBufferTooSmall = 3;
inline constexpr int kProhibited = 201;
inline constexpr int kZeroCodePoint = 202;
inline constexpr int kBidiEnds = 203;
inline constexpr int kBidiMixed = 204;
inline constexpr int kEmptyString = 205;
inline constexpr int kTooLong = 207;
inline constexpr int kMappedToNothing = 208;
inline constexpr int kAboveUnicode = 209;
inline constexpr int kUnpairedSurrogate = 400;
inline constexpr int kNotUTF16 = 401;

inline constexpr int kBufferSize = 256;          // the working strings
inline constexpr int kDecompositionListSize = 80;  // one code point's full decomposition
inline constexpr int kMaximumDecompositionDepth = 21;
}  // namespace nameprep

// The whole pipeline from UTF-16: map, normalise, check prohibited code points, check bidi. After 201
// `prohibited` holds the offending code point; otherwise it is 0.
int nameprepUTF16(const char16_t* units, int count, uint32_t* output, int* length, uint32_t* prohibited);
int nameprepUTF32(const uint32_t* codePoints, int count, uint32_t* output, int* length, uint32_t* prohibited);

// Unicode 3.2 NFKC; a result longer than the capacity fails with 207.
int nfkcNormalize(const uint32_t* codePoints, int count, uint32_t* output, int* length);
// Full compatibility decomposition in canonical order.
int canonicalDecompose(const uint32_t* codePoints, int count, uint32_t* output, int* length);
// Canonical composition in place over a decomposed string of `*length` code points.
void canonicalCompose(uint32_t* codePoints, int* length);

// Appends the full decomposition of `codePoint` to the zero-terminated `list` of
// kDecompositionListSize slots.
void decomposeCodePoint(int depth, uint32_t codePoint, uint32_t* list);
// The jamo of a Hangul syllable into `jamo` (2 or 3); 0 when `codePoint` is not a syllable.
int decomposeHangul(uint32_t codePoint, uint32_t jamo[3]);
// The syllable the two code points compose into, or 0.
uint32_t composeHangulPair(uint32_t first, uint32_t second);
// Inserts at `index`, moving the rest up; 207 when the string already holds `capacity` code points.
int insertCodePoint(uint32_t* codePoints, int* length, int capacity, int index, uint32_t codePoint);
// Appends to a zero-terminated list of kDecompositionListSize slots; what does not fit is dropped.
void appendCodePoints(uint32_t* list, const uint32_t* codePoints, int count);
int codePointListLength(const uint32_t* list);

// Table B.1 and B.2 mapping; 208 when nothing is left, 207 when the result outgrows the capacity.
int mapCodePoints(const uint32_t* codePoints, int count, uint32_t* output, int* length);
int checkProhibited(const uint32_t* codePoints, int count, uint32_t* prohibited);
int checkBidi(const uint32_t* codePoints, int count);

int utf16ToUTF32(const char16_t* units, int count, uint32_t* output, int* length);
int utf32ToUTF16(const uint32_t* codePoints, int count, char16_t* output, int* length);

}  // namespace veltrin
