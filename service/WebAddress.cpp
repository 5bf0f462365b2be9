/*
 * Judges web addresses by their text alone and reads query values that may hold an unescaped
 * address.
 */
#include "WebAddress.h"

#include <algorithm>
#include <cctype>

#include "AsciiCase.h"

namespace veltrin::service {

bool WebAddress::isValid(const std::string& address) {
  if (address.empty() || address.size() > kMaxLength) return false;
  // Bytes from 0x80 up pass, so non-ASCII text in an address is accepted.
  if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) return false;
  size_t schemeEnd = address.find("://");
  if (schemeEnd == std::string::npos) return false;
  std::string scheme = asciiLowercase(address.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https" && scheme != "ftp") return false;
  size_t hostStart = schemeEnd + 3;
  size_t hostEnd = address.find_first_of("/?#", hostStart);
  std::string authority = address.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  // Whatever stands before the last "@" is user information, so an authority of "me@" leaves an
  // empty host and is refused, as is a bare ":80".
  size_t at = authority.rfind('@');
  std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

std::string WebAddress::trailingQueryValue(const std::string& target, const std::string& key) {
  size_t question = target.find('?');
  if (question == std::string::npos) return {};
  std::string query = target.substr(question + 1);
  const std::string prefix = key + "=";
  size_t start = 0;
  while (start <= query.size()) {
    // Matches only at the start of a pair, so "url" is not found in "myurl=". For "a=1&url=x&b=2"
    // the value is "x&b=2".
    if (query.compare(start, prefix.size(), prefix) == 0) return query.substr(start + prefix.size());
    size_t next = query.find('&', start);
    if (next == std::string::npos) break;
    start = next + 1;
  }
  return {};
}

}  // namespace veltrin::service
