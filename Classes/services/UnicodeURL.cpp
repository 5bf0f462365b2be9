/*
 * Converts the host of an address between its Unicode and ASCII forms and normalises the escapes
 * in what follows it. rebuildURLString cuts the address into scheme, slashes, user, host and tail,
 * passes the host to convertHostString and the tail to rebuildTail, and joins the pieces again.
 * Parsing a text comes after the rebuild, while showing a URL runs the same path with toASCII
 * false.
 */
#include "UnicodeURL.h"

#include "IDN.h"
#include "UnicodeURLHelpers.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;

constexpr std::string_view kReservedCharacters = ":/?#[]@!$&'()*+,;=%";
constexpr std::string_view kLeftUnescaped = "#[]";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the escape at `at`, or -1 when no escape starts there.
int escapeAt(std::string_view tail, std::size_t at) {
  // Both digits must lie inside the tail, so a "%4" at its very end counts as plain text.
  if (tail[at] != '%' || at + 2 >= tail.size()) return -1;
  int high = hexValue(tail[at + 1]);
  int low = hexValue(tail[at + 2]);
  if (high < 0 || low < 0) return -1;
  return high * 16 + low;
}

bool staysEscaped(int byte) {
  return byte < 0x80 && kReservedCharacters.find(static_cast<char>(byte)) != std::string_view::npos;
}

// Walks the tail once: kept escapes are copied as written, everything else is gathered (decoded when
// `decode` is set) and escaped again between them. With `check` only the gathered bytes are collected,
// with a plain letter standing in for each kept escape, so their UTF-8 can be checked as a whole.
std::string walkTail(std::string_view tail, bool decode, bool check) {
  std::string result;
  std::string pending;
  // Called before each kept escape and once at the end, so gathered and kept pieces stay in their
  // original order.
  auto flush = [&] {
    result += check ? pending : text::addPercentEscapes(pending, kLeftUnescaped);
    pending.clear();
  };
  for (std::size_t i = 0; i < tail.size(); ++i) {
    int byte = escapeAt(tail, i);
    if (byte < 0) {
      pending += tail[i];
      continue;
    }
    if (!decode || staysEscaped(byte)) {
      flush();
      result += check ? std::string_view("A") : tail.substr(i, 3);
    } else {
      pending += static_cast<char>(byte);
    }
    // The loop's own increment steps over the third character of the escape.
    i += 2;
  }
  flush();
  return result;
}

std::string rebuildTail(std::string_view tail) {
  // One bad byte decides for the whole tail: with "%41%FF" the check fails and "%41" stays escaped
  // too.
  bool decodes = text::isValidUtf8(walkTail(tail, true, true));
  return walkTail(tail, decodes, false);
}

}  // namespace

std::string convertHostString(std::string_view host, bool toASCII) {
  std::u16string units = text::toUtf16(host);
  if (units.size() > static_cast<std::size_t>(idn::kMaximumDomainUnits)) return std::string(host);
  int count = static_cast<int>(units.size());
  if (toASCII) {
    char output[idn::kDomainCapacity];
    // The length goes in as the buffer's capacity and comes back as the number of characters
    // written.
    int length = idn::kDomainCapacity;
    if (domainToASCII(units.data(), count, output, &length) != 0) return std::string(host);
    return std::string(output, static_cast<std::size_t>(length));
  }
  char16_t output[idn::kDomainCapacity];
  int length = idn::kDomainCapacity;
  if (domainToUnicode(units.data(), count, output, &length) != 0) return std::string(host);
  return text::fromUtf16(std::u16string_view(output, static_cast<std::size_t>(length)));
}

std::string rebuildURLString(std::string_view address, bool toASCII) {
  auto [scheme, afterScheme] = UnicodeURL_splitAfterString(address, ":");
  auto [slashes, afterSlashes] = UnicodeURL_splitAfterString(afterScheme, "//");
  auto [authority, pathPart] = UnicodeURL_splitBeforeCharactersInSet(afterSlashes, "/?#");
  auto [user, hostAndPort] = UnicodeURL_splitAfterString(authority, "@");
  auto [host, portPart] = UnicodeURL_splitBeforeCharactersInSet(hostAndPort, ":");
  std::string convertedHost = convertHostString(host, toASCII);
  return scheme + slashes + user + convertedHost + rebuildTail(portPart + pathPart);
}

std::optional<platform::foundation::URL> URLWithUnicodeString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return initWithUnicodeString(*text);
}

std::optional<platform::foundation::URL> initWithUnicodeString(std::string_view text) {
  return platform::foundation::URL::parse(rebuildURLString(text, true));
}

std::string unicodeAbsoluteString(const platform::foundation::URL& url) {
  return rebuildURLString(url.absoluteString(), false);
}

std::string unicodeHost(const platform::foundation::URL& url) { return convertHostString(url.host(), false); }

}  // namespace veltrin
