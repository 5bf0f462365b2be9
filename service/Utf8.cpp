/*
 * Decodes single UTF-8 sequences strictly and, built on that, replaces broken stretches of a text.
 */
#include "Utf8.h"

namespace veltrin::service {

size_t Utf8::sequence(std::string_view text, size_t i, uint32_t* codePoint) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // The lead byte's top bits give the length; 0 stands for a continuation byte or a value from F8
  // up.
  size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  // Keeps the lead byte's payload bits: for length 3 the mask is 0x3F >> 2 = 0x0F.
  uint32_t value = length == 1 ? c : c & (0x3F >> (length - 1));
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // Smallest code point for each length, indexed by length. C0 80 decodes to 0, below 0x80, and is
  // refused as overlong.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

std::string Utf8::replacingInvalid(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    uint32_t codePoint = 0;
    if (size_t length = sequence(text, i, &codePoint)) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    // The longest start of a well-formed sequence here is skipped as one replacement character.
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int needed = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
    // Some leads narrow the second byte, which rules out overlong forms, surrogates and values
    // past U+10FFFF; later bytes use the full range.
    unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    size_t next = i + 1;
    for (int seen = 0; seen < needed && next < text.size(); ++seen, ++next) {
      unsigned char continuation = static_cast<unsigned char>(text[next]);
      if (continuation < low || continuation > high) break;
      low = 0x80;
      high = 0xBF;
    }
    out.append("\xEF\xBF\xBD");
    // E2 82 41 gives one replacement character, and reading resumes at 41, the letter "A".
    i = next;
  }
  return out;
}

}  // namespace veltrin::service
