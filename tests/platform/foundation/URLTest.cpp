#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

using platform::foundation::URL;

TEST(URL, ParsesComponents) {
  auto url = URL::parse("https://user:secret@api.example.com:8443/1/statuses/home_timeline.json?count=20&since_id=5#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->user(), "user");
  EXPECT_EQ(url->password(), "secret");
  EXPECT_EQ(url->host(), "api.example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->effectivePort(), 8443);
  EXPECT_EQ(url->path(), "/1/statuses/home_timeline.json");
  EXPECT_TRUE(url->hasQuery());
  EXPECT_EQ(url->query(), "count=20&since_id=5");
  EXPECT_EQ(url->fragment(), "top");
  EXPECT_EQ(url->requestTarget(), "/1/statuses/home_timeline.json?count=20&since_id=5");
  EXPECT_EQ(url->absoluteString(), "https://user:secret@api.example.com:8443/1/statuses/home_timeline.json?count=20&since_id=5#top");
}

TEST(URL, DefaultsAndAbsentParts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    int port, effectivePort;
    const char* path;
    const char* requestTarget;
  } cases[] = {
      {"http://example.com", "http", "example.com", -1, 80, "", "/"},
      {"HTTPS://Example.com/a%20b", "HTTPS", "Example.com", -1, 443, "/a%20b", "/a%20b"},
      {"http://example.com:/x", "http", "example.com", -1, 80, "/x", "/x"},
      {"http://example.com?q=1", "http", "example.com", -1, 80, "", "/?q=1"},
      {"ftp://files.example.com:2121/", "ftp", "files.example.com", 2121, 2121, "/", "/"},
      {"veltrinHD://handleoauth?oauth_verifier=abc", "veltrinHD", "handleoauth", -1, -1, "", "/?oauth_verifier=abc"},
      {"mapimage://37.77,-122.41", "mapimage", "37.77,-122.41", -1, -1, "", "/"},
      {"mailto:someone@example.com", "mailto", "", -1, -1, "someone@example.com", "someone@example.com"},
      {"file:///tmp/a.txt", "file", "", -1, -1, "/tmp/a.txt", "/tmp/a.txt"},
      {"/relative/path?x", "", "", -1, -1, "/relative/path", "/relative/path?x"},
  };
  for (const Case& c : cases) {
    auto url = URL::parse(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->scheme(), c.scheme) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(url->effectivePort(), c.effectivePort) << c.text;
    EXPECT_EQ(url->path(), c.path) << c.text;
    EXPECT_EQ(url->requestTarget(), c.requestTarget) << c.text;
    EXPECT_EQ(url->user(), "") << c.text;
  }
  auto bare = URL::parse("http://example.com/");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->hasQuery());
  EXPECT_EQ(bare->fragment(), "");
  auto emptyQuery = URL::parse("http://example.com/?");
  ASSERT_TRUE(emptyQuery);
  EXPECT_TRUE(emptyQuery->hasQuery());
}

TEST(URL, Ipv6Literals) {
  auto url = URL::parse("http://[2001:db8::1]:8080/index.html");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host(), "2001:db8::1");
  EXPECT_EQ(url->port(), 8080);
  auto loopback = URL::parse("http://[::1]/");
  ASSERT_TRUE(loopback);
  EXPECT_EQ(loopback->host(), "::1");
  EXPECT_EQ(loopback->port(), -1);
  EXPECT_TRUE(URL::parse("http://[fe80::1%25eth0]/"));
  for (const char* bad : {"http://[::1/", "http://[not-an-address]/", "http://[::1]x/", "http://[]/", "http://::1/"})
    EXPECT_FALSE(URL::parse(bad)) << bad;
}

TEST(URL, RefusesWhatIsNotAUrl) {
  for (const char* bad : {"", "http://exa mple.com/", "http://example.com/a b", "http://example.com/caf\xC3\xA9",
                          "http://example.com/%zz", "http://example.com/100%", "http://example.com:80a/",
                          "http://example.com:65536/", "http://example.com/\"q\"", "http://example.com/<x>",
                          "http://example.com/#a#b", "http://example.com/a[1]", "http://example.com/x\n",
                          "http://exa[mple.com/"})
    EXPECT_FALSE(URL::parse(bad)) << bad;
}

// RFC 3986 section 5.4: normal and abnormal examples against one base.
TEST(URL, ResolvesRelativeReferences) {
  auto base = URL::parse("http://a/b/c/d;p?q");
  ASSERT_TRUE(base);
  struct Case {
    const char* relative;
    const char* expected;
  } cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const Case& c : cases) {
    auto resolved = URL::resolve(c.relative, *base);
    ASSERT_TRUE(resolved) << c.relative;
    EXPECT_EQ(resolved->absoluteString(), c.expected) << c.relative;
  }
}

TEST(URL, ResolutionKeepsComponentsUsable) {
  auto base = URL::parse("https://[::1]:8443");
  ASSERT_TRUE(base);
  auto resolved = URL::resolve("oauth/authorize?oauth_token=t", *base);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->absoluteString(), "https://[::1]:8443/oauth/authorize?oauth_token=t");
  EXPECT_EQ(resolved->host(), "::1");
  EXPECT_EQ(resolved->port(), 8443);
  EXPECT_EQ(resolved->requestTarget(), "/oauth/authorize?oauth_token=t");
  EXPECT_FALSE(URL::resolve("a b", *base));
  EXPECT_FALSE(URL::resolve("%", *base));
}
