/*
 * Escapes and decodes URL text and cuts addresses into the pieces that signing needs. The encoders
 * share escape and differ in the KeepTable they pass, which tells for each byte value whether it
 * goes through unchanged. Form text takes the path formDecodedPairs, formDecodedString, then
 * replacingInvalidUtf8 if the bytes are not UTF-8. The address functions search plain text and do
 * not check that it is a valid URL.
 */
#include "OAURLEncoding.h"

#include <array>
#include <cstdint>

#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

using KeepTable = std::array<bool, 256>;

constexpr std::string_view kLegalPunctuation = "-_.!~*'();/?:@&=+$,#[]";

constexpr bool isAlphanumeric(unsigned c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The second list is applied last and wins: "?" stands in both lists for kEncodedURL and ends up
// escaped.
constexpr KeepTable makeTable(std::string_view keptPunctuation, std::string_view alsoEscape) {
  KeepTable table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = isAlphanumeric(c);
  for (char c : keptPunctuation) table[static_cast<unsigned char>(c)] = true;
  for (char c : alsoEscape) table[static_cast<unsigned char>(c)] = false;
  return table;
}

constexpr KeepTable kUnreserved = makeTable("-._~", "");
constexpr KeepTable kLegal = makeTable(kLegalPunctuation, "");
constexpr KeepTable kEncodedURL = makeTable(kLegalPunctuation, "?=&+");
// After the removals the punctuation still kept is - _ . ~, the same set as kUnreserved.
constexpr KeepTable kEncodedParameter = makeTable(kLegalPunctuation, ":/=,!$&'()*+;[]@#?");

constexpr char kUpperHex[] = "0123456789ABCDEF";

// Works on bytes, so "é" (C3 A9) becomes "%C3%A9". Text that is already escaped is escaped again
// unless the table keeps "%": "%20" turns into "%2520".
std::string escape(std::string_view text, const KeepTable& keep) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  // The unsigned type matters: with a signed char, bytes from 0x80 up would index the table with
  // negative numbers.
  for (unsigned char c : text) {
    if (keep[c]) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kUpperHex[c >> 4]);
      out.push_back(kUpperHex[c & 15]);
    }
  }
  return out;
}

// Each maximal ill-formed subsequence becomes one U+FFFD, as the common decoders of form data do.
std::string replacingInvalidUtf8(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    int needed = 0;
    // Bounds for the next continuation byte. The narrower ones set below shut out overlong forms
    // (E0, F0), surrogates (ED) and code points above U+10FFFF (F4). A byte that cannot lead a
    // sequence leaves needed at 0 and is replaced alone.
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) needed = 1;
    else if (lead == 0xE0) needed = 2, low = 0xA0;
    else if (lead == 0xED) needed = 2, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) needed = 2;
    else if (lead == 0xF0) needed = 3, low = 0x90;
    else if (lead == 0xF4) needed = 3, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) needed = 3;
    std::size_t next = i + 1;
    int seen = 0;
    while (seen < needed && next < bytes.size()) {
      auto continuation = static_cast<unsigned char>(bytes[next]);
      if (continuation < low || continuation > high) break;
      // Just the first continuation byte has special bounds; later ones may be anything from 80 to
      // BF.
      low = 0x80;
      high = 0xBF;
      ++next;
      ++seen;
    }
    if (needed > 0 && seen == needed) out.append(bytes.substr(i, next - i));
    else out.append(kReplacement);
    // A byte that broke the sequence is not consumed but read again as a lead: E2 82 41 gives one
    // U+FFFD and then "A".
    i = next;
  }
  return out;
}

}  // namespace

std::string URLEncodedString(std::string_view text) { return escape(text, kUnreserved); }
std::string encodedURLString(std::string_view text) { return escape(text, kEncodedURL); }
std::string encodedURLParameterString(std::string_view text) { return escape(text, kEncodedParameter); }

std::string percentEncodeAllBut(std::string_view text, std::string_view keptPunctuation) {
  return escape(text, makeTable(keptPunctuation, ""));
}

// With "%" left unescaped, "a%20b c" becomes "a%20b%20c" and the existing escape survives.
std::string addURLEscapes(std::string_view text, std::string_view leaveUnescaped) {
  if (leaveUnescaped.empty()) return escape(text, kLegal);
  KeepTable table = kLegal;
  for (char c : leaveUnescaped) table[static_cast<unsigned char>(c)] = true;
  return escape(text, table);
}

std::optional<std::string> URLDecodedString(std::string_view text) {
  return platform::foundation::text::replacePercentEscapes(text);
}

std::string formDecodedString(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // A single pass, so decoded output is not decoded again: "%2B" gives "+", not a space, and
  // "%2541" gives "%41".
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // Checked after the whole text is decoded, since one character may be spread over several
  // escapes.
  if (platform::foundation::text::isValidUtf8(bytes)) return bytes;
  return replacingInvalidUtf8(bytes);
}

std::vector<std::pair<std::string, std::string>> formDecodedPairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!text.empty()) {
    std::size_t ampersand = text.find('&');
    std::string_view piece = text.substr(0, ampersand);
    if (!piece.empty()) {
      // Split before decoding, so an escaped "=" or "&" stays inside its part; "a=b=c" gives the
      // name "a" and the value "b=c".
      std::size_t equals = piece.find('=');
      std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
      pairs.emplace_back(formDecodedString(piece.substr(0, equals)), formDecodedString(value));
    }
    // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would take nothing off and the
    // last piece would repeat forever.
    if (ampersand == std::string_view::npos) break;
    text.remove_prefix(ampersand + 1);
  }
  return pairs;
}

std::string queryOfURL(std::string_view url) {
  url = url.substr(0, url.find('#'));
  std::size_t question = url.find('?');
  return question == std::string_view::npos ? std::string() : std::string(url.substr(question + 1));
}

std::string signatureBaseURL(std::string_view url) {
  url = url.substr(0, url.find('#'));
  url = url.substr(0, url.find('?'));
  std::size_t schemeEnd = url.find("://");
  // Without a scheme the text comes back with query and fragment cut but its case unchanged.
  if (schemeEnd == std::string_view::npos) return std::string(url);
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  };
  std::string scheme = lower(url.substr(0, schemeEnd));
  std::string_view rest = url.substr(schemeEnd + 3);
  std::size_t pathStart = rest.find('/');
  std::string_view authority = rest.substr(0, pathStart);
  std::string_view path = pathStart == std::string_view::npos ? std::string_view("/") : rest.substr(pathStart);
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  std::size_t bracket = authority.rfind(']');
  std::size_t colon = authority.rfind(':');
  // A colon inside the brackets of an IPv6 host is not a port separator: "[::1]:8080" has port
  // "8080", "[::1]" has none.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  bool defaultPort = port.empty() || (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
  std::string base = scheme + "://" + lower(host);
  if (!defaultPort) {
    base += ':';
    base += port;
  }
  base += path;
  return base;
}

std::string removeQuotes(std::string_view text) {
  if (text.starts_with('"')) text.remove_prefix(1);
  // Tests the text as already shortened, so a lone quote gives "" and is not removed twice.
  if (text.ends_with('"')) text.remove_suffix(1);
  return std::string(text);
}

std::string URLStringWithoutQuery(std::string_view url) {
  return std::string(url.substr(0, url.find('?')));
}

}  // namespace veltrin
