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
constexpr KeepTable kEncodedParameter = makeTable(kLegalPunctuation, ":/=,!$&'()*+;[]@#?");

constexpr char kUpperHex[] = "0123456789ABCDEF";

std::string escape(std::string_view text, const KeepTable& keep) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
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

}  // namespace

std::string URLEncodedString(std::string_view text) { return escape(text, kUnreserved); }
std::string encodedURLString(std::string_view text) { return escape(text, kEncodedURL); }
std::string encodedURLParameterString(std::string_view text) { return escape(text, kEncodedParameter); }

std::string percentEncodeAllBut(std::string_view text, std::string_view keptPunctuation) {
  return escape(text, makeTable(keptPunctuation, ""));
}

std::string addURLEscapes(std::string_view text, std::string_view leaveUnescaped) {
  if (leaveUnescaped.empty()) return escape(text, kLegal);
  KeepTable table = kLegal;
  for (char c : leaveUnescaped) table[static_cast<unsigned char>(c)] = true;
  return escape(text, table);
}

std::optional<std::string> URLDecodedString(std::string_view text) {
  return platform::foundation::text::replacePercentEscapes(text);
}

std::string removeQuotes(std::string_view text) {
  if (text.starts_with('"')) text.remove_prefix(1);
  if (text.ends_with('"')) text.remove_suffix(1);
  return std::string(text);
}

std::string URLStringWithoutQuery(std::string_view url) {
  return std::string(url.substr(0, url.find('?')));
}

}  // namespace veltrin
