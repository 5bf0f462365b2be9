#include "Classes/links/LinkAddress.h"

#include "platform/net/AsciiText.h"

namespace veltrin {
namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "host.name:8080", then the end or a path, query or fragment: a host with its port, not a scheme.
bool isHostAndPort(std::string_view beforeColon, std::string_view afterColon) {
  if (beforeColon.find('.') == std::string_view::npos) return false;
  std::size_t digits = 0;
  while (digits < afterColon.size() && isAsciiDigit(afterColon[digits])) ++digits;
  if (digits == 0 || digits > 5) return false;
  return digits == afterColon.size() || afterColon.find_first_of("/?#", digits) == digits;
}

}  // namespace

std::string LinkAddress::schemeOf(std::string_view link) {
  for (std::size_t i = 0; i < link.size(); ++i) {
    const char c = link[i];
    if (c == ':') {
      if (i == 0 || isHostAndPort(link.substr(0, i), link.substr(i + 1))) return {};
      return platform::net::ascii::lowercase(link.substr(0, i));
    }
    const bool schemeChar = isAsciiAlpha(c) || (i > 0 && (isAsciiDigit(c) || c == '+' || c == '-' || c == '.'));
    if (!schemeChar) return {};
  }
  return {};
}

LinkAddress::LinkAddress(std::string_view link) : address_(link), scheme_(schemeOf(link)) {
  if (scheme_.empty()) {
    if (!link.empty()) address_ = "http://" + address_;
  } else if (scheme_ == "mailto") {
    opens_ = Opens::Mail;
  } else if (scheme_ != "http" && scheme_ != "https" && scheme_ != "ftp") {
    opens_ = Opens::Nothing;
  }
}

}  // namespace veltrin
