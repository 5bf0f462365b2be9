// Set-Cookie parsing for a URL, cookie dates, and the jar storing and choosing what was parsed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/foundation/URL.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/HTTPCookie.h"

using platform::foundation::URL;
using platform::net::CookieStorage;
using platform::net::HTTPCookie;
using platform::net::HTTPHeaders;

// Reads a time, a URL, a host and a header value from the input, parses the value as a cookie for
// that URL, and passes what was parsed through the shared jar and back into a request header.
// Apart from the domain check, the run only has to survive.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  double now = input.ConsumeFloatingPoint<double>();
  std::string urlText = input.ConsumeRandomLengthString(128);
  std::string host = input.ConsumeRandomLengthString(64);
  std::string value = input.ConsumeRemainingBytesAsString();

  auto url = URL::parse(urlText);
  // Text that is no URL falls back to a fixed one, so the cookie parser is still reached.
  if (!url) url = URL::parse("http://www.example.test/a/b/c");
  (void)HTTPCookie::parseCookieDate(value);
  (void)HTTPCookie::domainMatches(host, value);
  (void)HTTPCookie::defaultPath(value);

  auto cookie = HTTPCookie::parseSetCookie(value, *url, now);
  if (cookie) {
    // A cookie may lack a domain only when the URL has no host to give it.
    FUZZ_CHECK(!cookie->domain.empty() || url->host().empty());
    (void)cookie->matchesURL(*url);
    (void)cookie->isExpired(now);
  }
  HTTPHeaders headers;
  headers.add("Set-Cookie", value);
  headers.add("Set-Cookie", host);
  auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(headers, *url, now);
  (void)HTTPCookie::requestHeaderValue(cookies);

  CookieStorage& jar = CookieStorage::shared();
  // The jar is shared by all runs in the process; emptying it keeps one input's cookies out of the
  // next.
  jar.removeAll();
  jar.setCookies(cookies, *url, url);
  (void)HTTPCookie::requestHeaderValue(jar.cookiesForURL(*url));
  jar.deleteCookiesForURL(*url);
  return 0;
}
