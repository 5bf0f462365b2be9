/*
 * Escapes text for markup, and measures or cuts UTF-8 text in UTF-16 units.
 */
#include "XmlText.h"

#include <cstdint>

#include "Utf8.h"

namespace veltrin::service {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string XmlText::escape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = 0;
    size_t length = Utf8::sequence(text, i, &cp);
    if (length == 0) {
      out += kReplacement;
      // Advances by one byte only, so a broken sequence may give several replacement characters.
      ++i;
      continue;
    }
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Tab, line feed and carriage return are the control characters below 0x20 that XML 1.0
        // allows.
        if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE || cp == 0xFFFF) {
          out += kReplacement;
        } else {
          out.append(text, i, length);
        }
    }
    i += length;
  }
  return out;
}

size_t XmlText::utf16Length(const std::string& text) {
  size_t units = 0;
  for (unsigned char c : text) {
    // Continuation bytes count nothing. A lead byte from F0 up starts a character beyond U+FFFF,
    // which takes a surrogate pair, so two units.
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string XmlText::utf16Prefix(const std::string& text, size_t maxUnits) {
  size_t units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    size_t width = c >= 0xF0 ? 2 : 1;
    // Cuts only before a lead byte: "a😀" with maxUnits 2 gives "a", since 1 + 2 exceeds 2.
    if (units + width > maxUnits) return text.substr(0, i);
    units += width;
  }
  return text;
}

}  // namespace veltrin::service
