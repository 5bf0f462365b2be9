#include "platform/net/CookieStorage.h"

#include <gtest/gtest.h>

#include "support/VirtualClock.h"

namespace platform::net {
namespace {

foundation::URL url(const char* text) { return *foundation::URL::parse(text); }

TEST(HTTPCookie, ParsesSetCookieWithTheRulesOfItsURL) {
  const double now = 1767225600;  // 2026-01-01
  struct Case {
    const char* header;
    const char* url;
    bool accepted;
    const char* domain;
    const char* path;
    bool secure;
    double expires;  // 0: session
  } cases[] = {
      {"a=1", "http://www.example.com/dir/page", true, "www.example.com", "/dir", false, 0},
      {"a=1; Path=/; Domain=.example.com", "http://www.example.com/", true, ".example.com", "/", false, 0},
      {"a=1; Domain=example.com; Secure; HttpOnly", "https://example.com/x", true, ".example.com", "/", true, 0},
      {"a=1; Domain=other.com", "http://www.example.com/", false, "", "", false, 0},
      {"a=1; Domain=com", "http://www.example.com/", false, "", "", false, 0},
      {"a=1; Max-Age=60", "http://h.example/", true, "h.example", "/", false, now + 60},
      {"a=1; Max-Age=60; Expires=Wed, 09 Jun 2021 10:18:14 GMT", "http://h.example/", true, "h.example", "/", false,
       now + 60},
      {"a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT", "http://h.example/", true, "h.example", "/", false, 1623233894},
      {"a=1; expires=Thursday, 01-Jan-70 00:00:01 GMT", "http://h.example/", true, "h.example", "/", false, 1},
      {"=novalue", "http://h.example/", false, "", "", false, 0},
      {"noequals", "http://h.example/", false, "", "", false, 0},
  };
  for (const auto& c : cases) {
    auto cookie = HTTPCookie::parseSetCookie(c.header, url(c.url), now);
    ASSERT_EQ(cookie.has_value(), c.accepted) << c.header;
    if (!cookie) continue;
    EXPECT_EQ(cookie->domain, c.domain) << c.header;
    EXPECT_EQ(cookie->path, c.path) << c.header;
    EXPECT_EQ(cookie->isSecure, c.secure) << c.header;
    if (c.expires == 0) {
      EXPECT_TRUE(cookie->isSessionOnly()) << c.header;
    } else {
      EXPECT_EQ(cookie->expiresDate.value_or(-1), c.expires) << c.header;
    }
  }
}

TEST(CookieStorage, SendsMatchingCookiesReplacesAndDeletes) {
  veltrin::testing::VirtualClock clock;
  auto& storage = CookieStorage::shared();
  storage.removeAll();
  auto site = url("https://www.example.com/app/page");
  HTTPHeaders headers;
  headers.add("Set-Cookie", "a=1; Path=/");
  headers.add("Set-Cookie", "b=2; Path=/");
  headers.add("Set-Cookie", "deep=3; Path=/app");
  headers.add("Set-Cookie", "secure=4; Path=/; Secure");
  headers.add("Set-Cookie", "short=5; Path=/; Max-Age=10");
  headers.add("Set-Cookie", "wide=6; Path=/; Domain=example.com");
  storage.setCookies(HTTPCookie::cookiesWithResponseHeaderFields(headers, site, clock.now()), site);

  auto header = [&](const char* u) { return HTTPCookie::requestHeaderValue(storage.cookiesForURL(url(u))); };
  EXPECT_EQ(header("https://www.example.com/app/x"), "deep=3; a=1; b=2; secure=4; short=5; wide=6");
  EXPECT_EQ(header("http://www.example.com/"), "a=1; b=2; short=5; wide=6");
  EXPECT_EQ(header("http://api.example.com/"), "wide=6");
  EXPECT_EQ(header("http://www.example.org/"), "");
  EXPECT_EQ(header("https://www.example.com/application"), "a=1; b=2; secure=4; short=5; wide=6");

  clock.advance(11);
  EXPECT_EQ(header("http://www.example.com/"), "a=1; b=2; wide=6");

  // Same domain, path and name replaces in place; an expired one deletes.
  storage.setCookies({*HTTPCookie::parseSetCookie("a=9; Path=/", site, clock.now())}, site);
  storage.setCookies({*HTTPCookie::parseSetCookie("b=0; Path=/; Max-Age=0", site, clock.now())}, site);
  EXPECT_EQ(header("http://www.example.com/"), "a=9; wide=6");

  storage.deleteCookiesForURL(url("http://www.example.com/"));
  EXPECT_EQ(header("https://www.example.com/app/x"), "deep=3; secure=4");
  storage.setCookieAcceptPolicy(CookieStorage::AcceptPolicy::Never);
  storage.setCookies({*HTTPCookie::parseSetCookie("n=1", site, clock.now())}, site);
  storage.setCookieAcceptPolicy(CookieStorage::AcceptPolicy::Always);
  EXPECT_EQ(storage.cookies().size(), 2u);
  storage.removeAll();
}

}  // namespace
}  // namespace platform::net
