// Rebuilding addresses with non-ASCII hosts and tails.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/services/UnicodeURL.h"
#include "Classes/services/UnicodeURLHelpers.h"

namespace veltrin {
namespace {

// Checks that addresses are rebuilt with a Punycode host and a percent-escaped UTF-8 tail, that
// the resulting URLs can be shown with a readable host again, and that the string splitters cut
// where expected. The rebuilding cases are pairs of input and expected output run through one
// loop, with the name used only to label a failure. No state passes from one case or test to
// another.
struct RebuildCase {
  const char* name;
  std::string input;
  std::string output;
};

TEST(UnicodeURL, RebuildsAddresses) {
  // A host is converted whole or not at all: a label of 64 characters, one above the DNS limit of
  // 63, leaves even its valid neighbour "bü" as written. In the tail, escapes of reserved
  // characters stay, since decoding %2F would add a path separator.
  const std::vector<RebuildCase> cases = {
      {"ASCII host keeps its case", "http://WWW.Example.com/a/b?c=d#e", "http://WWW.Example.com/a/b?c=d#e"},
      {"non-ASCII host", "http://Bücher.example/", "http://xn--bcher-kva.example/"},
      {"full-width and ideographic dots", "http://例え\u3002テスト\uFF0Ejp/", "http://xn--r8jz45g.xn--zckzah.jp/"},
      {"doubled, leading and trailing dots", "http://.a..b./x", "http://.a..b./x"},
      {"underscore keeps the whole host", "http://my_hosté.com/", "http://my_hosté.com/"},
      {"64-character label keeps the whole host", "http://" + std::string(64, 'a') + ".bü/",
       "http://" + std::string(64, 'a') + ".bü/"},
      {"hyphen at a label end", "http://-bü.com/", "http://-bü.com/"},
      {"port, user and password", "http://user:pw@bü.de:8080/p", "http://user:pw@xn--b-eha.de:8080/p"},
      {"space and non-ASCII path", "http://a.com/a b/ü?q=é", "http://a.com/a%20b/%C3%BC?q=%C3%A9"},
      {"escapes of other characters are decoded and escaped again", "http://a.com/%7e%41%c3%bc%20",
       "http://a.com/~A%C3%BC%20"},
      {"escaped slash stays escaped", "http://a.com/a%2Fb", "http://a.com/a%2Fb"},
      {"escaped hash stays escaped", "http://a.com/a%23b", "http://a.com/a%23b"},
      {"escaped question mark stays escaped", "http://a.com/a%3fb", "http://a.com/a%3fb"},
      {"escaped percent stays escaped", "http://a.com/100%25", "http://a.com/100%25"},
      {"escaped ampersand in a query stays", "http://a.com/?q=a%26b%3Dc", "http://a.com/?q=a%26b%3Dc"},
      {"a lone percent is escaped", "http://a.com/100%", "http://a.com/100%25"},
      {"escapes that are not UTF-8 stay as written", "http://a.com/%FF%20x y", "http://a.com/%FF%20x%20y"},
      {"fragment and brackets stay", "http://a.com/p#frag[1]", "http://a.com/p#frag[1]"},
      {"mail address: the part after @ is a host", "mailto:someone@bü.de", "mailto:someone@xn--b-eha.de"},
      {"no scheme", "bü.de/x", "xn--b-eha.de/x"},
      {"@ in the path is not a user", "http://a.com/x@bü.de", "http://a.com/x@b%C3%BC.de"},
      {"IPv6 literal", "http://[::1]:8080/x", "http://[::1]:8080/x"},
      {"empty", "", ""},
  };
  for (const RebuildCase& c : cases) EXPECT_EQ(rebuildURLString(c.input, true), c.output) << c.name;
}

TEST(UnicodeURL, MakesURLsOrNone) {
  auto url = URLWithUnicodeString(std::string("http://Bücher.example/ü?a=%2F"));
  // Stops the test here, as the lines below dereference the URL.
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host(), "xn--bcher-kva.example");
  EXPECT_EQ(url->path(), "/%C3%BC");
  EXPECT_EQ(url->query(), "a=%2F");
  EXPECT_FALSE(URLWithUnicodeString(std::nullopt)) << "a missing text gives no URL";
  EXPECT_FALSE(URLWithUnicodeString(std::string("http://bad host.com/"))) << "a host that keeps a blank";
  // The capital B does not come back, because encoding the host folded it to lower case.
  EXPECT_EQ(unicodeHost(*url), "bücher.example");
  // Only the host is made readable; the path keeps its escapes.
  EXPECT_EQ(unicodeAbsoluteString(*url), "http://bücher.example/%C3%BC?a=%2F");
  // False decodes and true encodes; the "xn--" prefix is recognised in capitals too.
  EXPECT_EQ(convertHostString("XN--BCHER-KVA", false), "bücher");
  EXPECT_EQ(convertHostString("", true), "");
  // Far too long for a label, so the text comes back unchanged.
  EXPECT_EQ(convertHostString(std::string(2000, 'a'), true), std::string(2000, 'a'));
}

TEST(UnicodeURL, SplitsStrings) {
  using Parts = std::array<std::string, 2>;
  // The separator stays at the end of the first part, and only its first occurrence cuts.
  EXPECT_EQ(UnicodeURL_splitAfterString("http://x", ":"), (Parts{"http:", "//x"}));
  // Without a separator the whole text lands in the second part; the set splitter below does the
  // opposite and leaves it in the first.
  EXPECT_EQ(UnicodeURL_splitAfterString("abc", "//"), (Parts{"", "abc"}));
  EXPECT_EQ(UnicodeURL_splitAfterString("a//b//c", "//"), (Parts{"a//", "b//c"}));
  EXPECT_EQ(UnicodeURL_splitBeforeCharactersInSet("host/p?q", "/?#"), (Parts{"host", "/p?q"}));
  EXPECT_EQ(UnicodeURL_splitBeforeCharactersInSet("host", "/?#"), (Parts{"host", ""}));
  EXPECT_EQ(UnicodeURL_splitBeforeCharactersInSet("#f", "/?#"), (Parts{"", "#f"}));
}

}  // namespace
}  // namespace veltrin
