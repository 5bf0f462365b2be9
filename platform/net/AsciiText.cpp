/*
 * Compares, cuts and encodes protocol text byte by byte, without regard to the locale. Case is
 * folded for A to Z only, and the other matching helpers build on that folding. The views that
 * trim and split return point into the caller's text, which must outlive them.
 */
#include "AsciiText.h"

#include <openssl/evp.h>

namespace platform::net::ascii {

char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = toLower(c);
  return out;
}

std::string schemeOf(std::string_view address) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    if (c == ':' && i > 0) return lowercase(address.substr(0, i));
    // Digits and signs count only after the first character, so "1a:" and ":x" both name no
    // scheme.
    const bool schemeChar = letter(c) || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!schemeChar) return {};
  }
  return {};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toLower(a[i]) != toLower(b[i])) return false;
  }
  return true;
}

bool startsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoringCase(std::string_view s, std::string_view suffix) {
  // The size test comes first, as the subtraction would wrap for a suffix longer than the text.
  return s.size() >= suffix.size() && equalsIgnoringCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t end = s.find(separator, start);
    if (end == std::string_view::npos) {
      // The rest after the last separator is always a piece, so "a, ,b" gives "a", "" and "b", and
      // an empty text gives one empty piece.
      pieces.push_back(trim(s.substr(start)));
      break;
    }
    pieces.push_back(trim(s.substr(start, end - start)));
    start = end + 1;
  }
  return pieces;
}

std::string base64(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Every three bytes, or part of three, become four characters: 4 bytes give 4 * (6 / 3) = 8. The
  // encoder's closing zero byte lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

std::string hex(const unsigned char* bytes, std::size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    // The high half goes first: 0x3a gives digits[3] and digits[10], "3a".
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0xF]);
  }
  return out;
}

}  // namespace platform::net::ascii
