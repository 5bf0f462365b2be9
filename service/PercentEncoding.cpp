/*
 * Converts between raw bytes and percent escapes, and splits form text into decoded pairs.
 * Decoding is lenient and never fails, whereas encoding has one fixed result for each input, which
 * the signature code relies on.
 */
#include "PercentEncoding.h"

namespace veltrin::service {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentEncoding::encode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type matters: with a signed char, bytes above 127 would be negative and give a
  // wrong index into kHex.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string PercentEncoding::decode(const std::string& text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A broken or cut-off escape is kept as plain text: "%4" and "%zz" come out unchanged, "%41"
    // becomes "A".
    if (c == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusAsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> PercentEncoding::parseForm(const std::string& text,
                                                                            bool plusAsSpace) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    // Empty pieces are skipped, so "a=1&&b" gives the pairs a=1 and b with an empty value.
    if (!piece.empty()) {
      size_t eq = piece.find('=');
      if (eq == std::string::npos) {
        pairs.emplace_back(decode(piece, plusAsSpace), std::string());
      } else {
        // Split before decoding, so an escaped "&" or "=" stays inside its name or value.
        pairs.emplace_back(decode(piece.substr(0, eq), plusAsSpace), decode(piece.substr(eq + 1), plusAsSpace));
      }
    }
    start = end + 1;
  }
  return pairs;
}

}  // namespace veltrin::service
