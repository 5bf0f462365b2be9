#pragma once
// One cookie, as read from a Set-Cookie header field for a URL (RFC 6265 rules).
#include <optional>
#include <string>
#include <vector>

#include "HTTPHeaders.h"
#include "platform/foundation/URL.h"

namespace platform::net {

class HTTPCookie {
 public:
  std::string name;
  std::string value;
  // A domain cookie's domain starts with "." (it also covers sub-domains); a host-only cookie's is the host.
  std::string domain;
  std::string path = "/";
  std::optional<double> expiresDate;  // seconds since 1970; none for a session cookie
  bool isSecure = false;
  bool isHTTPOnly = false;
  double creationTime = 0;

  bool isSessionOnly() const { return !expiresDate.has_value(); }
  bool isExpired(double now) const { return expiresDate && *expiresDate <= now; }
  bool matchesURL(const foundation::URL& url) const;
  // Same domain, path and name: a later one replaces an earlier one.
  bool sameIdentity(const HTTPCookie& other) const;

  // Parses one Set-Cookie value set by a reply for `url`; none when it is malformed or its domain
  // attribute does not cover the URL's host. `now` resolves Max-Age.
  static std::optional<HTTPCookie> parseSetCookie(std::string_view headerValue, const foundation::URL& url, double now);
  // Every cookie the reply's Set-Cookie fields set for `url`.
  static std::vector<HTTPCookie> cookiesWithResponseHeaderFields(const HTTPHeaders& headers,
                                                                 const foundation::URL& url, double now);
  // "a=1; b=2" for a Cookie request header; empty for no cookies.
  static std::string requestHeaderValue(const std::vector<HTTPCookie>& cookies);
  // Parses a cookie date (RFC 6265 section 5.1.1); none when it is not one.
  static std::optional<double> parseCookieDate(std::string_view text);
  // Whether `host` is `domain` or a sub-domain of it (not for IP addresses).
  static bool domainMatches(std::string_view host, std::string_view domain);
  // The default path of a request path (RFC 6265 section 5.1.4).
  static std::string defaultPath(std::string_view requestPath);
};

}  // namespace platform::net
