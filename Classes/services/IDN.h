#pragma once
// Internationalised domain names: punycode, and ToASCII / ToUnicode for labels and whole domains, with
// STD3 rules always on and unassigned code points allowed. C-level functions over caller buffers: where
// a length is passed by pointer it holds the capacity on entry and the count written on success. The
// result codes are those of Nameprep.h plus the ones below. Nothing here allocates.
#include <cstdint>

namespace veltrin {

namespace idn {
inline constexpr int kBadInput = 1;     // missing buffers, counts below 1; punycode: bad input, output full
inline constexpr int kLimit = 3;        // a size limit exceeded; punycode: arithmetic overflow
inline constexpr int kSTD3Character = 300;
inline constexpr int kSTD3Hyphen = 301;
inline constexpr int kAlreadyACE = 302;
inline constexpr int kBadLength = 303;
inline constexpr int kRoundTrip = 304;

inline constexpr int kMaximumLabelUnits = 128;
inline constexpr int kLabelASCIICapacity = 256;
inline constexpr int kLabelUnicodeCapacity = 128;
inline constexpr int kMaximumDomainUnits = 1024;
inline constexpr int kDomainCapacity = 1024;
}  // namespace idn

int punycodeEncode(int count, const uint32_t* codePoints, int* length, char* output);
int punycodeDecode(int count, const char* input, int* length, uint32_t* output);
char punycodeEncodeDigit(uint32_t digit);
uint32_t punycodeDecodeDigit(char c);  // 36 for anything that is not a digit

int aceEncodeLabel(const uint32_t* codePoints, int count, char* output, int* length);
int aceDecodeLabel(const char* bytes, int count, char16_t* output, int* length);

int labelToASCII(const char16_t* label, int count, char* output, int* length);
// On failure `output` holds the input label unchanged (when the arguments let it be written).
int labelToUnicode(const char16_t* label, int count, char16_t* output, int* length);
int domainToASCII(const char16_t* domain, int count, char* output, int* length);
int domainToUnicode(const char16_t* domain, int count, char16_t* output, int* length);

bool isAllASCII(const uint32_t* codePoints, int count);
void lowercaseASCII(char* bytes, int count);
bool hasACEPrefix(const char* bytes, int count);
bool isLabelSeparator(uint32_t codePoint);
bool isSTD3Disallowed(uint32_t codePoint);

}  // namespace veltrin
