// The platform's percent escaping over UTF-8. The characters that may stand in a URL unescaped are the
// unreserved and reserved characters of RFC 2396; everything else, "%", "#", "[" and "]" included, is
// escaped unless the caller leaves it.
#include <string>

#include "platform/foundation/Text.h"
#include "platform/foundation/Utf8.h"

namespace platform::foundation::text {
namespace {

// Gives the default, which `addPercentEscapes` lets its two sets override. It is asked about the
// decoded code point, so a letter such as é is escaped although its bytes are ordinary UTF-8.
bool isLegalInUrl(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':  // unreserved marks
    case ';': case '/': case '?': case ':': case '@': case '&': case '=': case '+': case '$': case ',':  // reserved
      return true;
    default:
      return false;
  }
}

// Compares whole code points, so one byte of a longer character never matches; malformed bytes in
// `set` match nothing.
bool containsCodePoint(std::string_view set, char32_t c) {
  for (std::size_t i = 0; i < set.size();) {
    char32_t cp;
    bool valid;
    i += utf8::decode(set, i, cp, &valid);
    if (valid && cp == c) return true;
  }
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string addPercentEscapes(std::string_view s, std::string_view leaveUnescaped, std::string_view alsoEscape) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    bool valid;
    std::size_t n = utf8::decode(s, i, cp, &valid);
    // Each set bears on one side only: `alsoEscape` on characters that are legal, `leaveUnescaped`
    // on those that are not. Malformed bytes are not looked up in `leaveUnescaped`.
    bool escape = isLegalInUrl(cp) ? containsCodePoint(alsoEscape, cp) : !(valid && containsCodePoint(leaveUnescaped, cp));
    if (escape) {
      // Escapes the character's bytes one by one: é, stored as C3 A9, becomes "%C3%A9".
      for (std::size_t k = i; k < i + n; ++k) {
        unsigned char b = static_cast<unsigned char>(s[k]);
        out += '%';
        out += hex[b >> 4];
        out += hex[b & 0x0F];
      }
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::optional<std::string> replacePercentEscapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Two digits must follow: "%4" has size 2, and 0 + 2 >= 2 fails it.
    if (i + 2 >= s.size()) return std::nullopt;
    int high = hexValue(s[i + 1]), low = hexValue(s[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Steps over the digits, so nothing is decoded twice: "%2541" gives "%41".
    i += 2;
  }
  // Checked on the whole result, since one character may be spread over several escapes.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace platform::foundation::text
