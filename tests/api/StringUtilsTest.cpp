// Query encoding, Base64 of texts and the four-character HTML escaping.
#include <gtest/gtest.h>

#include <string>

#include "Classes/api/OAURLEncoding.h"
#include "Classes/api/StringUtils.h"

namespace veltrin {
namespace {

TEST(StringUtilsTest, EncodeAsURIComponentKeepsOnlyLettersDigitsHyphenUnderscore) {
  struct Case {
    std::string input;
    const char* encoded;
  } cases[] = {
      {"a b.c~", "a%20b%2Ec%7E"},
      {"\xc3\xa9", "%C3%A9"},
      {"", ""},
      {"screen_name-1", "screen_name-1"},
      {"a+b=c&d/e?f%", "a%2Bb%3Dc%26d%2Fe%3Ff%25"},
      {std::string("ab\0cd", 5), "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(encodeAsURIComponent(c.input), c.encoded) << c.input;
}

TEST(StringUtilsTest, Base64encodeOfTexts) {
  EXPECT_EQ(base64encode(""), "");
  EXPECT_EQ(base64encode("abc"), "YWJj");
  EXPECT_EQ(base64encode("ab"), "YWI=");
  EXPECT_EQ(base64encode("user:pass word"), "dXNlcjpwYXNzIHdvcmQ=");
  EXPECT_EQ(base64encode(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(StringUtilsTest, HtmlEscapingIsOneLevelAndRoundTrips) {
  EXPECT_EQ(escapeHTML("plain 'text'"), "plain 'text'");
  EXPECT_EQ(escapeHTML("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
  EXPECT_EQ(unescapeHTML("&amp;lt;"), "&lt;");
  EXPECT_EQ(unescapeHTML("&copy; &#39; &apos;"), "&copy; &#39; &apos;");
  EXPECT_EQ(unescapeHTML("fish & chips &"), "fish & chips &");
  EXPECT_EQ(unescapeHTML("&lt;&gt;&quot;&amp;"), "<>\"&");
  for (const char* text : {"", "a<b>&\"c\"", "&amp;&lt;", "caf\xc3\xa9 & \xf0\x9f\x98\x80"}) {
    EXPECT_EQ(unescapeHTML(escapeHTML(text)), text);
  }
}

TEST(OAURLEncodingTest, EncodersDifferInWhatTheyKeep) {
  EXPECT_EQ(URLEncodedString("aZ9-._~!*'();:@&=+$,/?%#[] \xc3\xa9"),
            "aZ9-._~%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20%C3%A9");
  EXPECT_EQ(encodedURLString("a b?c=d&e+f/g:h"), "a%20b%3Fc%3Dd%26e%2Bf/g:h");
  EXPECT_EQ(encodedURLParameterString("a b:c/d=e,f!$&'()*+;[]@#?~"),
            "a%20b%3Ac%2Fd%3De%2Cf%21%24%26%27%28%29%2A%2B%3B%5B%5D%40%23%3F~");
  EXPECT_EQ(addURLEscapes("http://h/a b?q=%2F\"<>{}", "%"), "http://h/a%20b?q=%2F%22%3C%3E%7B%7D");
  EXPECT_EQ(addURLEscapes("100%"), "100%25");
}

TEST(OAURLEncodingTest, DecodingAndQuotes) {
  EXPECT_EQ(URLDecodedString("a%20b%C3%A9"), "a b\xc3\xa9");
  EXPECT_EQ(URLDecodedString("%zz"), std::nullopt);
  EXPECT_EQ(removeQuotes("\"quoted\""), "quoted");
  EXPECT_EQ(removeQuotes("\"open"), "open");
  EXPECT_EQ(URLStringWithoutQuery("http://h/p?a=1?b"), "http://h/p");
}

}  // namespace
}  // namespace veltrin
