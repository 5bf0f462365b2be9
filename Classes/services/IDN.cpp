/*
 * Converts domain names between Unicode and the ASCII form used by DNS, in layers. The domain
 * functions split the name with walkDomain and hand each label to labelToASCII or labelToUnicode;
 * these apply nameprep and the checks and call the ACE functions, which add or strip the xn--
 * prefix around punycode. labelToUnicode also runs labelToASCII on its own result to prove the
 * conversion reversible. Work is done in fixed stack buffers, so the size checks ahead of the
 * copies must stay in step with the buffer sizes. Errors travel upward as non-zero codes, except
 * that domainToUnicode keeps a label that fails.
 */
#include "IDN.h"

#include <cstring>

#include "Nameprep.h"

namespace veltrin {
namespace {

using namespace idn;
using nameprep::kOK;

// Punycode's fixed parameters. Encoder and decoder both depend on them, so a changed value would
// yield names that other software cannot read.
constexpr uint32_t kBase = 36;
constexpr uint32_t kTMin = 1;
constexpr uint32_t kTMax = 26;
constexpr uint32_t kSkew = 38;
constexpr uint32_t kDamp = 700;
constexpr uint32_t kInitialBias = 72;
constexpr uint32_t kInitialN = 128;
constexpr uint32_t kMaxInt = 0xFFFFFFFFu;
constexpr char kDelimiter = '-';
constexpr char kACEPrefix[] = "xn--";
constexpr int kACEPrefixLength = 4;
constexpr int kMaximumPunycode = kLabelASCIICapacity - kACEPrefixLength;
constexpr int kMaximumASCIILabel = 63;

// Sets the bias for the next number from the size of the last one, so that deltas of similar size
// need few digits. For a first delta of 745 with 6 points, 745 / 700 is 1, 1 / 6 adds 0, the loop
// is skipped since 1 is not above 455, and 36 * 1 / 39 gives a bias of 0.
uint32_t adaptBias(uint32_t delta, uint32_t points, bool firstTime) {
  delta = firstTime ? delta / kDamp : delta >> 1;
  delta += delta / points;
  uint32_t k = 0;
  for (; delta > ((kBase - kTMin) * kTMax) / 2; k += kBase) delta /= kBase - kTMin;
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// Gives the digit threshold at position k, kept within 1 to 26; a digit below its threshold ends a
// number. With a bias of 72, k = 72 gives 1 and k = 108 gives 26; with a bias of 30, k = 36 gives
// 6.
uint32_t threshold(uint32_t k, uint32_t bias) {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

bool anyAtOrAbove128(const char16_t* units, int count) {
  for (int i = 0; i < count; ++i) {
    if (units[i] >= 128) return true;
  }
  return false;
}

// Walks the labels of a domain in order: each non-empty label goes to `onLabel`, each separator to
// `onSeparator` (so empty labels add nothing and every dot stays); the first code other than 0 ends it.
template <typename OnLabel, typename OnSeparator>
int walkDomain(const char16_t* domain, int count, OnLabel onLabel, OnSeparator onSeparator) {
  char16_t label[kMaximumLabelUnits];
  int labelLength = 0;
  for (int i = 0; i < count; ++i) {
    bool separator = isLabelSeparator(domain[i]);
    if (!separator) {
      // A label of 128 units fits. One more unit fails the whole domain, in domainToUnicode too,
      // because the label has not reached its callback yet.
      if (labelLength >= kMaximumLabelUnits) return kLimit;
      label[labelLength++] = domain[i];
      // The last unit falls through even with no separator after it, so the final label is flushed
      // as well.
      if (i + 1 < count) continue;
    }
    if (labelLength > 0) {
      if (int rc = onLabel(label, labelLength)) return rc;
      labelLength = 0;
    }
    if (separator) {
      if (int rc = onSeparator()) return rc;
    }
  }
  return kOK;
}

}  // namespace

char punycodeEncodeDigit(uint32_t digit) {
  return static_cast<char>(digit < 26 ? 'a' + digit : '0' + (digit - 26));
}

uint32_t punycodeDecodeDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0') + 26;
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
  return kBase;
}

// Writes the ASCII characters first, then a delimiter, then one variable-length number per
// remaining code point, in ascending order of value. For bücher the literal part is bcher-; the
// number for ü is (252 - 128) * 6 = 744 plus 1 for the b before it, and 745 is written as kva.
int punycodeEncode(int count, const uint32_t* codePoints, int* length, char* output) {
  if (!codePoints || !length || !output || count < 0 || *length < 0) return kBadInput;
  const uint32_t inputLength = static_cast<uint32_t>(count);
  const uint32_t maxOut = static_cast<uint32_t>(*length);
  uint32_t out = 0;
  for (uint32_t j = 0; j < inputLength; ++j) {
    if (codePoints[j] < 0x80) {
      // Asks for two free places so that the delimiter written after the loop still fits behind
      // the last literal.
      if (maxOut - out < 2) return kBadInput;
      output[out++] = static_cast<char>(codePoints[j]);
    }
  }
  uint32_t handled = out;
  const uint32_t basicCount = out;
  if (basicCount > 0) output[out++] = kDelimiter;

  uint32_t n = kInitialN;
  uint32_t delta = 0;
  uint32_t bias = kInitialBias;
  while (handled < inputLength) {
    uint32_t m = kMaxInt;
    for (uint32_t j = 0; j < inputLength; ++j) {
      if (codePoints[j] >= n && codePoints[j] < m) m = codePoints[j];
    }
    // Divides instead of multiplying, so the test itself cannot overflow.
    if (m - n > (kMaxInt - delta) / (handled + 1)) return kLimit;
    delta += (m - n) * (handled + 1);
    n = m;
    for (uint32_t j = 0; j < inputLength; ++j) {
      if (codePoints[j] < n) {
        if (++delta == 0) return kLimit;
      }
      if (codePoints[j] == n) {
        uint32_t q = delta;
        // Splits 745 at bias 72 into the digits 10, 21 and 0: 1 + 744 % 35 is 10 and leaves 21, 1
        // + 20 % 35 is 21 and leaves 0, and 0 is below the threshold of 26, which ends the number.
        for (uint32_t k = kBase;; k += kBase) {
          if (out >= maxOut) return kBadInput;
          uint32_t t = threshold(k, bias);
          if (q < t) break;
          output[out++] = punycodeEncodeDigit(t + (q - t) % (kBase - t));
          q = (q - t) / (kBase - t);
        }
        output[out++] = punycodeEncodeDigit(q);
        bias = adaptBias(delta, handled + 1, handled == basicCount);
        delta = 0;
        ++handled;
      }
    }
    ++delta;
    ++n;
  }
  *length = static_cast<int>(out);
  return kOK;
}

// Reverses punycodeEncode by reading a number, splitting it into a code point and a position, and
// inserting there. In bcher-kva the digits 10, 21 and 0 give 10 + 21 * 35 = 745; with 6 places,
// 745 / 6 = 124 raises n to 252 and 745 % 6 = 1 puts ü second.
int punycodeDecode(int count, const char* input, int* length, uint32_t* output) {
  if (!input || !length || !output || count < 0 || *length < 0) return kBadInput;
  const uint32_t inputLength = static_cast<uint32_t>(count);
  const uint32_t maxOut = static_cast<uint32_t>(*length);
  uint32_t basicCount = 0;
  // The last hyphen is the delimiter, since the literal part may contain hyphens itself. If the
  // last one is at index 0 there is no literal part, and that hyphen then fails as a digit.
  for (uint32_t j = 0; j < inputLength; ++j) {
    if (input[j] == kDelimiter) basicCount = j;
  }
  if (basicCount > maxOut) return kBadInput;
  uint32_t out = 0;
  for (uint32_t j = 0; j < basicCount; ++j) {
    if (static_cast<unsigned char>(input[j]) >= 0x80) return kBadInput;
    output[out++] = static_cast<unsigned char>(input[j]);
  }

  uint32_t n = kInitialN;
  uint32_t i = 0;
  uint32_t bias = kInitialBias;
  for (uint32_t in = basicCount > 0 ? basicCount + 1 : 0; in < inputLength; ++out) {
    uint32_t oldI = i;
    uint32_t w = 1;
    for (uint32_t k = kBase;; k += kBase) {
      if (in >= inputLength) return kBadInput;
      uint32_t digit = punycodeDecodeDigit(input[in++]);
      if (digit >= kBase) return kBadInput;
      if (digit > (kMaxInt - i) / w) return kLimit;
      i += digit * w;
      uint32_t t = threshold(k, bias);
      if (digit < t) break;
      if (w > kMaxInt / (kBase - t)) return kLimit;
      w *= kBase - t;
    }
    // i is at least 1 after an insertion, so oldI is 0 just for the first number, which gets the
    // strong damping. This must come before i is reduced below.
    bias = adaptBias(i - oldI, out + 1, oldI == 0);
    if (i / (out + 1) > kMaxInt - n) return kLimit;
    n += i / (out + 1);
    i %= out + 1;
    if (out >= maxOut) return kBadInput;
    // Opens a gap at position i, because a later and larger code point may belong ahead of earlier
    // ones.
    std::memmove(output + i + 1, output + i, (out - i) * sizeof *output);
    output[i++] = n;
  }
  *length = static_cast<int>(out);
  return kOK;
}

bool isAllASCII(const uint32_t* codePoints, int count) {
  for (int i = 0; i < count; ++i) {
    if (codePoints[i] >= 128) return false;
  }
  return true;
}

void lowercaseASCII(char* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    if (bytes[i] >= 'A' && bytes[i] <= 'Z') bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
  }
}

bool hasACEPrefix(const char* bytes, int count) {
  if (!bytes || count < kACEPrefixLength) return false;
  for (int i = 0; i < kACEPrefixLength; ++i) {
    char c = bytes[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kACEPrefix[i]) return false;
  }
  return true;
}

bool isLabelSeparator(uint32_t codePoint) {
  return codePoint == 0x002E || codePoint == 0x3002 || codePoint == 0xFF0E || codePoint == 0xFF61;
}

// Lets ASCII letters, digits and the hyphen pass, and also everything from 0x80 up, so these rules
// say nothing about non-ASCII text.
bool isSTD3Disallowed(uint32_t codePoint) {
  return codePoint <= 0x2C || codePoint == 0x2E || codePoint == 0x2F || (codePoint >= 0x3A && codePoint <= 0x40) ||
         (codePoint >= 0x5B && codePoint <= 0x60) || (codePoint >= 0x7B && codePoint <= 0x7F);
}

int aceEncodeLabel(const uint32_t* codePoints, int count, char* output, int* length) {
  if (!codePoints || count < 1 || !output || !length || *length < 1) return kBadInput;
  std::memset(output, 0, static_cast<std::size_t>(*length));
  if (count > kMaximumLabelUnits) return kLimit;
  if (isAllASCII(codePoints, count)) {
    if (count > *length) return kLimit;
    for (int i = 0; i < count; ++i) output[i] = static_cast<char>(codePoints[i]);
    *length = count;
    return kOK;
  }
  char encoded[kLabelASCIICapacity];
  int encodedLength = kLabelASCIICapacity;
  if (int rc = punycodeEncode(count, codePoints, &encodedLength, encoded)) return rc;
  if (encodedLength + kACEPrefixLength > kLabelASCIICapacity || encodedLength + kACEPrefixLength > *length)
    return kLimit;
  std::memcpy(output, kACEPrefix, kACEPrefixLength);
  std::memcpy(output + kACEPrefixLength, encoded, static_cast<std::size_t>(encodedLength));
  *length = encodedLength + kACEPrefixLength;
  return kOK;
}

int aceDecodeLabel(const char* bytes, int count, char16_t* output, int* length) {
  if (!bytes || count < 1 || !output || !length || *length < 1) return kBadInput;
  if (!hasACEPrefix(bytes, count)) {
    if (count > *length) return kLimit;
    for (int i = 0; i < count; ++i) output[i] = static_cast<unsigned char>(bytes[i]);
    *length = count;
    return kOK;
  }
  int encodedLength = count - kACEPrefixLength;
  if (encodedLength > kMaximumPunycode) return kLimit;
  char encoded[kMaximumPunycode];
  std::memcpy(encoded, bytes + kACEPrefixLength, static_cast<std::size_t>(encodedLength));
  // Digits decode alike in either case, but the literal part is copied as it stands, so
  // XN--BCHER-KVA needs this step to give bücher rather than BüCHER.
  lowercaseASCII(encoded, encodedLength);
  uint32_t decoded[kMaximumLabelUnits];
  int decodedLength = kMaximumLabelUnits;
  if (int rc = punycodeDecode(encodedLength, encoded, &decodedLength, decoded)) return rc;
  return utf32ToUTF16(decoded, decodedLength, output, length);
}

// Runs nameprep, the STD3 checks, the encoding and the length test in this order. An all-ASCII
// label skips nameprep and so keeps its capitals. On failure *length keeps its old value, though
// output may already hold bytes.
int labelToASCII(const char16_t* label, int count, char* output, int* length) {
  if (!label || count < 1 || !output || !length || *length < 1) return kBadInput;
  if (count > kMaximumLabelUnits || *length < kLabelASCIICapacity) return kLimit;

  uint32_t codePoints[kMaximumLabelUnits];
  int codePointCount = kMaximumLabelUnits;
  if (anyAtOrAbove128(label, count)) {
    if (int rc = nameprepUTF16(label, count, codePoints, &codePointCount, nullptr)) return rc;
  } else {
    for (int i = 0; i < count; ++i) codePoints[i] = label[i];
    codePointCount = count;
  }

  for (int i = 0; i < codePointCount; ++i) {
    if (isSTD3Disallowed(codePoints[i])) return kSTD3Character;
  }
  if (codePoints[0] == '-' || codePoints[codePointCount - 1] == '-') return kSTD3Hyphen;

  int written = 0;
  if (!isAllASCII(codePoints, codePointCount)) {
    // Non-ASCII text that begins with xn-- is refused, since encoding it would put one prefix on
    // another. An all-ASCII xn-- label does not come here and is copied as it is.
    if (codePointCount >= kACEPrefixLength && codePoints[0] == 'x' && codePoints[1] == 'n' && codePoints[2] == '-' &&
        codePoints[3] == '-')
      return kAlreadyACE;
    written = *length;
    if (int rc = aceEncodeLabel(codePoints, codePointCount, output, &written)) return rc;
  } else {
    for (int i = 0; i < codePointCount; ++i) output[i] = static_cast<char>(codePoints[i]);
    written = codePointCount;
  }
  // DNS allows at most 63 bytes in a label, and the prefix counts towards them.
  if (written < 1 || written > kMaximumASCIILabel) return kBadLength;
  *length = written;
  return kOK;
}

// Decodes the label, encodes the result again and accepts it if both ASCII forms agree apart from
// case. xn--bcher-kva returns to itself and is accepted; bücher, already Unicode, ends with
// kRoundTrip and stays as written.
int labelToUnicode(const char16_t* label, int count, char16_t* output, int* length) {
  if (!label || count < 1 || !output || !length || *length < 1) return kBadInput;
  if (count > kMaximumLabelUnits || *length < kLabelUnicodeCapacity) return kLimit;

  std::memcpy(output, label, static_cast<std::size_t>(count) * sizeof *label);
  *length = count;

  char saved[kMaximumLabelUnits];
  int savedLength = 0;
  // Nameprep can turn such a label into plain ASCII, for example from full-width letters, so it
  // may still hold an ACE form.
  if (anyAtOrAbove128(label, count)) {
    uint32_t codePoints[kMaximumLabelUnits];
    int codePointCount = kMaximumLabelUnits;
    if (int rc = utf16ToUTF32(label, count, codePoints, &codePointCount)) return rc;
    uint32_t prepared[kMaximumLabelUnits];
    int preparedCount = kMaximumLabelUnits;
    if (int rc = nameprepUTF32(codePoints, codePointCount, prepared, &preparedCount, nullptr)) return rc;
    // Only an all-ASCII prepared label can be in ACE form; cutting the others down to bytes could forge
    // a prefix and decode to a different label.
    if (!isAllASCII(prepared, preparedCount)) return kRoundTrip;
    for (int i = 0; i < preparedCount; ++i) saved[i] = static_cast<char>(prepared[i]);
    savedLength = preparedCount;
  } else {
    for (int i = 0; i < count; ++i) saved[i] = static_cast<char>(label[i]);
    savedLength = count;
  }

  char16_t decoded[kLabelUnicodeCapacity];
  int decodedLength = kLabelUnicodeCapacity;
  if (int rc = aceDecodeLabel(saved, savedLength, decoded, &decodedLength)) return rc;
  char ascii[kLabelASCIICapacity];
  int asciiLength = kLabelASCIICapacity;
  if (int rc = labelToASCII(decoded, decodedLength, ascii, &asciiLength)) return rc;
  if (asciiLength != savedLength) return kRoundTrip;
  char lowered[kMaximumLabelUnits];
  std::memcpy(lowered, saved, static_cast<std::size_t>(savedLength));
  lowercaseASCII(lowered, savedLength);
  lowercaseASCII(ascii, asciiLength);
  if (std::memcmp(lowered, ascii, static_cast<std::size_t>(asciiLength)) != 0) return kRoundTrip;

  std::memcpy(output, decoded, static_cast<std::size_t>(decodedLength) * sizeof *decoded);
  *length = decodedLength;
  return kOK;
}

// Builds the name in a local buffer, so a failing label leaves output and *length untouched. No
// terminating zero is written; the caller has to go by *length.
int domainToASCII(const char16_t* domain, int count, char* output, int* length) {
  if (!domain || count < 1 || !output || !length || *length < 1) return kBadInput;
  if (count > kMaximumDomainUnits || *length < kDomainCapacity) return kLimit;

  char result[kDomainCapacity];
  int resultLength = 0;
  auto append = [&](const char* text, int n) {
    if (resultLength + n > kDomainCapacity) return kLimit;
    std::memcpy(result + resultLength, text, static_cast<std::size_t>(n));
    resultLength += n;
    return kOK;
  };
  int rc = walkDomain(
      domain, count,
      [&](const char16_t* label, int labelLength) {
        char ascii[kLabelASCIICapacity];
        int asciiLength = kLabelASCIICapacity;
        if (int code = labelToASCII(label, labelLength, ascii, &asciiLength)) return code;
        return append(ascii, asciiLength);
      },
      [&] { return append(".", 1); });
  if (rc != kOK) return rc;
  std::memcpy(output, result, static_cast<std::size_t>(resultLength));
  *length = resultLength;
  return kOK;
}

// Fails on bad arguments and size limits, not on a label that cannot be converted: a.xn--bcher-kva
// gives a.bücher.
int domainToUnicode(const char16_t* domain, int count, char16_t* output, int* length) {
  if (!domain || count < 1 || !output || !length || *length < 1) return kBadInput;
  if (count > kMaximumDomainUnits || *length < kDomainCapacity) return kLimit;

  char16_t result[kDomainCapacity];
  int resultLength = 0;
  auto append = [&](const char16_t* text, int n) {
    if (resultLength + n > kDomainCapacity) return kLimit;
    std::memcpy(result + resultLength, text, static_cast<std::size_t>(n) * sizeof *text);
    resultLength += n;
    return kOK;
  };
  int rc = walkDomain(
      domain, count,
      [&](const char16_t* label, int labelLength) {
        char16_t converted[kLabelUnicodeCapacity];
        int convertedLength = kLabelUnicodeCapacity;
        // A label that does not convert is kept as written.
        if (labelToUnicode(label, labelLength, converted, &convertedLength) != kOK) return append(label, labelLength);
        return append(converted, convertedLength);
      },
      [&] { return append(u".", 1); });
  if (rc != kOK) return rc;
  std::memcpy(output, result, static_cast<std::size_t>(resultLength) * sizeof *result);
  *length = resultLength;
  return kOK;
}

}  // namespace veltrin
