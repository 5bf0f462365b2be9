/*
 * Reads Set-Cookie values into cookies, decides which URLs a cookie goes to, and joins cookies
 * into a request header value. parseSetCookie() does the reading, with parseCookieDate(),
 * defaultPath() and domainMatches() as its helpers. It records the reach of a cookie in the domain
 * string: a leading dot means sub-domains too, no dot means this host only. matchesURL() and
 * sameIdentity() rely on that convention. Nothing is stored here, and the current time comes from
 * the caller.
 */
#include "HTTPCookie.h"

#include <arpa/inet.h>

#include <cctype>
#include <ctime>

#include "AsciiText.h"

namespace platform::net {

namespace {

// inet_pton needs a null-terminated string, hence the copy; 16 bytes hold the longer of the two
// address forms.
bool isIPAddress(std::string_view host) {
  std::string h(host);
  unsigned char buf[16];
  return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
}

// A prefix counts only when it ends at a slash: /docs covers /docs and /docs/a but not /docsearch,
// where the character after the prefix is 'e'. The comparison is case-sensitive.
bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (requestPath.empty()) requestPath = "/";
  if (requestPath == cookiePath) return true;
  if (requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
  return (!cookiePath.empty() && cookiePath.back() == '/') ||
         (requestPath.size() > cookiePath.size() && requestPath[cookiePath.size()] == '/');
}

// Digits, letters and ':' fall between the ranges, so 08:49:37 stays one token, while the '-' in
// 06-Nov-94 splits it into three.
bool isDelimiter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
         (u >= 0x7B && u <= 0x7E);
}

}  // namespace

// The character before the suffix must be a dot: with example.com, a.example.com matches, but
// badexample.com has a 'd' there and does not.
bool HTTPCookie::domainMatches(std::string_view host, std::string_view domain) {
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  if (ascii::equalsIgnoringCase(host, domain)) return true;
  if (isIPAddress(host)) return false;
  return host.size() > domain.size() && ascii::endsWithIgnoringCase(host, domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// Cuts at the last slash: /a/b gives /a, /a/b/ gives /a/b, and /a gives the root path.
std::string HTTPCookie::defaultPath(std::string_view requestPath) {
  if (requestPath.empty() || requestPath.front() != '/') return "/";
  auto slash = requestPath.rfind('/');
  if (slash == 0) return "/";
  return std::string(requestPath.substr(0, slash));
}

bool HTTPCookie::matchesURL(const foundation::URL& url) const {
  std::string host = ascii::lowercase(url.host());
  // The dot written by parseSetCookie() decides between an exact comparison and one that admits
  // sub-domains.
  bool hostOnly = domain.empty() || domain.front() != '.';
  if (hostOnly ? !ascii::equalsIgnoringCase(host, domain) : !domainMatches(host, domain)) return false;
  if (isSecure && !ascii::equalsIgnoringCase(url.scheme(), "https")) return false;
  return pathMatches(url.path(), path);
}

// The leading dot takes part in the comparison, so a host-only cookie and a domain cookie of the
// same host are two different cookies.
bool HTTPCookie::sameIdentity(const HTTPCookie& other) const {
  return name == other.name && path == other.path && ascii::equalsIgnoringCase(domain, other.domain);
}

// Each token is offered to time, day, month and year in that order, and every field keeps its
// first match. In "Sun, 06 Nov 1994 08:49:37 GMT" the words Sun and GMT fit nothing and are passed
// over, and the result is 784111777.
std::optional<double> HTTPCookie::parseCookieDate(std::string_view text) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  bool haveTime = false, haveDay = false, haveMonth = false, haveYear = false;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isDelimiter(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !isDelimiter(text[i])) ++i;
    std::string_view token = text.substr(start, i - start);
    if (token.empty()) continue;
    // Returns the number of digits read, or 0 for no match, and sets out only on a match. A longer
    // run of digits is refused as a whole, so 1994 is not taken for day 19; other characters may
    // follow the digits.
    auto digitsAt = [&](std::size_t pos, std::size_t minCount, std::size_t maxCount, int& out) -> std::size_t {
      std::size_t n = 0;
      int v = 0;
      while (pos + n < token.size() && std::isdigit(static_cast<unsigned char>(token[pos + n])) && n < maxCount) {
        v = v * 10 + (token[pos + n] - '0');
        ++n;
      }
      if (n < minCount) return 0;
      if (pos + n < token.size() && std::isdigit(static_cast<unsigned char>(token[pos + n]))) return 0;
      out = v;
      return n;
    };
    if (!haveTime) {
      int h, m, s;
      std::size_t a = digitsAt(0, 1, 2, h);
      if (a && a < token.size() && token[a] == ':') {
        std::size_t b = digitsAt(a + 1, 1, 2, m);
        if (b && a + 1 + b < token.size() && token[a + 1 + b] == ':') {
          std::size_t c = digitsAt(a + 2 + b, 1, 2, s);
          if (c) {
            haveTime = true;
            hour = h;
            minute = m;
            second = s;
            continue;
          }
        }
      }
    }
    if (!haveDay) {
      int d;
      if (digitsAt(0, 1, 2, d)) {
        haveDay = true;
        day = d;
        continue;
      }
    }
    // Only the first three letters count, so November is read like Nov.
    if (!haveMonth && token.size() >= 3) {
      bool found = false;
      for (int m = 0; m < 12; ++m) {
        if (ascii::equalsIgnoringCase(token.substr(0, 3), kMonths[m])) {
          haveMonth = true;
          month = m + 1;
          found = true;
          break;
        }
      }
      if (found) continue;
    }
    if (!haveYear) {
      int y;
      if (digitsAt(0, 2, 4, y)) {
        haveYear = true;
        year = y;
        continue;
      }
    }
  }
  // Two-digit years are split at 70: 94 becomes 1994 and 21 becomes 2021. A year such as 123 stays
  // as it is and fails the lower limit below.
  if (haveYear && year >= 70 && year <= 99) year += 1900;
  if (haveYear && year >= 0 && year <= 69) year += 2000;
  if (!haveTime || !haveDay || !haveMonth || !haveYear) return std::nullopt;
  if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // tm counts years from 1900 and months from 0. timegm reads the fields as UTC, so the local time
  // zone has no influence.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<double>(timegm(&tm));
}

// A bad name, value or domain refuses the whole cookie, while an unknown or unreadable attribute
// does not.
std::optional<HTTPCookie> HTTPCookie::parseSetCookie(std::string_view headerValue, const foundation::URL& url,
                                                      double now) {
  std::string host = ascii::lowercase(url.host());
  if (host.empty()) return std::nullopt;
  auto semi = headerValue.find(';');
  std::string_view pair = headerValue.substr(0, semi);
  // Only the first '=' separates, so a=b=c has the value b=c.
  auto eq = pair.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  HTTPCookie cookie;
  cookie.name = std::string(ascii::trim(pair.substr(0, eq)));
  cookie.value = std::string(ascii::trim(pair.substr(eq + 1)));
  if (cookie.name.empty()) return std::nullopt;
  // Control characters are refused because requestHeaderValue() later copies both strings into a
  // header unchanged; a line break would end the field there.
  for (char c : cookie.name + cookie.value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  }
  cookie.creationTime = now;
  std::optional<double> maxAgeExpiry;
  std::optional<double> expires;
  std::string domainAttribute;
  std::string pathAttribute;
  if (semi != std::string_view::npos) {
    for (auto attribute : ascii::split(headerValue.substr(semi + 1), ';')) {
      auto aeq = attribute.find('=');
      // Without an '=' find() gives npos and substr() takes the whole attribute, which is how
      // Secure and HttpOnly arrive.
      std::string_view key = ascii::trim(attribute.substr(0, aeq));
      std::string_view val = aeq == std::string_view::npos ? std::string_view{} : ascii::trim(attribute.substr(aeq + 1));
      if (ascii::equalsIgnoringCase(key, "expires")) {
        expires = parseCookieDate(val);
      } else if (ascii::equalsIgnoringCase(key, "max-age")) {
        if (val.empty()) continue;
        bool negative = val.front() == '-';
        std::string_view digits = negative ? val.substr(1) : val;
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
        // The cap on long numbers keeps std::stod from throwing when the value is out of range.
        double seconds = digits.size() > 12 ? 1e12 : std::stod(std::string(digits));
        // With now at 1000, a Max-Age of 60 gives 1060, and 0 or -5 gives 999. Such an expired
        // cookie is still returned, and isExpired() tells the caller.
        maxAgeExpiry = (negative || seconds <= 0) ? now - 1 : now + seconds;
      } else if (ascii::equalsIgnoringCase(key, "domain")) {
        std::string_view d = val;
        if (!d.empty() && d.front() == '.') d.remove_prefix(1);
        domainAttribute = ascii::lowercase(d);
      } else if (ascii::equalsIgnoringCase(key, "path")) {
        // A path that does not begin with a slash is ignored, so the default path of the URL can
        // still apply below.
        if (!val.empty() && val.front() == '/') pathAttribute = std::string(val);
      } else if (ascii::equalsIgnoringCase(key, "secure")) {
        cookie.isSecure = true;
      } else if (ascii::equalsIgnoringCase(key, "httponly")) {
        cookie.isHTTPOnly = true;
      }
    }
  }
  // Max-Age beats Expires whatever their order in the field; with neither, the cookie lasts for
  // the session.
  if (maxAgeExpiry) {
    cookie.expiresDate = maxAgeExpiry;
  } else if (expires) {
    cookie.expiresDate = expires;
  }
  if (!domainAttribute.empty()) {
    // A domain attribute must cover the host and may not be a bare top-level name.
    if (!domainMatches(host, domainAttribute)) return std::nullopt;
    // This refuses com for example.com but accepts localhost when the host itself is localhost.
    if (domainAttribute.find('.') == std::string::npos && domainAttribute != host) return std::nullopt;
    cookie.domain = domainAttribute == host && isIPAddress(host) ? host : "." + domainAttribute;
  } else {
    cookie.domain = host;
  }
  cookie.path = pathAttribute.empty() ? defaultPath(url.path()) : pathAttribute;
  return cookie;
}

// Refused fields are left out without an error. Order and duplicates are kept, so replacing by
// sameIdentity() is the caller's work.
std::vector<HTTPCookie> HTTPCookie::cookiesWithResponseHeaderFields(const HTTPHeaders& headers,
                                                                    const foundation::URL& url, double now) {
  std::vector<HTTPCookie> cookies;
  for (const auto& value : headers.getAll("Set-Cookie")) {
    if (auto cookie = parseSetCookie(value, url, now)) cookies.push_back(std::move(*cookie));
  }
  return cookies;
}

// Nothing is filtered or sorted here: the caller passes only cookies that match the URL and have
// not expired, in the order they are to be sent.
std::string HTTPCookie::requestHeaderValue(const std::vector<HTTPCookie>& cookies) {
  std::string out;
  for (const auto& c : cookies) {
    if (!out.empty()) out += "; ";
    out += c.name + "=" + c.value;
  }
  return out;
}

}  // namespace platform::net
