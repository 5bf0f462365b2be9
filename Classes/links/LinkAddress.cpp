/*
 * Sorts a link by its scheme into browser, mail, ftp or nothing, once, in the constructor. Who
 * wrote the link decides whether a leading host and port may be taken for a scheme.
 */
#include "Classes/links/LinkAddress.h"

#include "platform/net/AsciiText.h"

namespace veltrin {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "host.name:8080", then the end or a path, query or fragment: a host with its port, not a scheme.
bool isHostAndPort(std::string_view beforeColon, std::string_view afterColon) {
  if (beforeColon.find('.') == std::string_view::npos) return false;
  std::size_t digits = 0;
  while (digits < afterColon.size() && isAsciiDigit(afterColon[digits])) ++digits;
  // Five digits are enough for the highest port, 65535; the value itself is not checked.
  if (digits == 0 || digits > 5) return false;
  // The digits must end the link or be followed at once by a path, query or fragment, so "a.b:80x"
  // keeps "a.b" as its scheme.
  return digits == afterColon.size() || afterColon.find_first_of("/?#", digits) == digits;
}

}  // namespace

std::string LinkAddress::schemeOf(std::string_view link) {
  std::string scheme = platform::net::ascii::schemeOf(link);
  if (!scheme.empty() && isHostAndPort(link.substr(0, scheme.size()), link.substr(scheme.size() + 1))) return {};
  return scheme;
}

LinkAddress::LinkAddress(std::string_view link, WrittenBy writer)
    : address_(link),
      scheme_(writer == WrittenBy::Person ? schemeOf(link) : platform::net::ascii::schemeOf(link)) {
  if (scheme_.empty()) {
    if (!link.empty()) address_ = "http://" + address_;
  } else if (scheme_ == "mailto") {
    opens_ = Opens::Mail;
  } else if (scheme_ == "ftp") {
    opens_ = Opens::Ftp;
  } else if (scheme_ != "http" && scheme_ != "https") {
    opens_ = Opens::Nothing;
  }
}

}  // namespace veltrin
