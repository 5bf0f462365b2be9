// Query encoding, Base64 of texts, the four-character HTML escaping and the information list's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/api/OAURLEncoding.h"
#include "Classes/api/StringUtils.h"
#include "platform/foundation/Paths.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

// A full stop and a tilde are escaped here, unlike in URLEncodedString below. The last case is
// built with an explicit length, as its zero byte would otherwise end the literal: five bytes go
// in and the text stops at the zero, leaving "ab".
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
  // One hundred bytes encode to 136 characters, long enough for an encoder that wraps its lines to
  // put in a newline.
  EXPECT_EQ(base64encode(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(StringUtilsTest, HtmlEscapingIsOneLevelAndRoundTrips) {
  EXPECT_EQ(escapeHTML("plain 'text'"), "plain 'text'");
  EXPECT_EQ(escapeHTML("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
  // Unescaping makes one pass. The "&amp;" becomes "&", and the "&lt;" this forms is not read
  // again, so no "<" comes out.
  EXPECT_EQ(unescapeHTML("&amp;lt;"), "&lt;");
  EXPECT_EQ(unescapeHTML("&copy; &#39; &apos;"), "&copy; &#39; &apos;");
  EXPECT_EQ(unescapeHTML("fish & chips &"), "fish & chips &");
  EXPECT_EQ(unescapeHTML("&lt;&gt;&quot;&amp;"), "<>\"&");
  // The third text already looks escaped. It must become "&amp;amp;&amp;lt;" and come back
  // unchanged, which fails if escaping skips existing entities.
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
  // The second argument names characters to leave alone. With "%" kept, the ready-made "%2F"
  // survives; without it, as in the next check, a percent sign becomes "%25".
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

namespace veltrin {
namespace {

// The bundle's information list, localised where the strings file names a key; a broken list answers nothing.
TEST(StringUtilsTest, LocalizedStringReadsTheInformationList) {
  testing::TempHome home;
  std::string resources = home.path() + "/resources";
  std::filesystem::create_directories(resources + "/en.lproj");
  // The stream is a temporary, so the file is flushed and closed before the lambda returns and the
  // next lookup sees all of the text.
  auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  write(resources + "/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleName</key><string>Veltrin HD</string><key>CFBundleVersion</key><string>2.1</string>"
        "<key>Count</key><integer>3</integer></dict></plist>");
  write(resources + "/en.lproj/InfoPlist.strings", "\"CFBundleName\" = \"Veltrin\";\n");
  const char* previous = std::getenv("VELTRIN_RESOURCES");
  // The value is copied because the setenv below may invalidate the pointer getenv returned.
  std::string kept = previous ? previous : "";
  setenv("VELTRIN_RESOURCES", resources.c_str(), 1);
  EXPECT_EQ(localizedString("CFBundleName"), "Veltrin");
  EXPECT_EQ(localizedString("CFBundleVersion"), "2.1");
  // The key exists but holds an integer, and only string entries give a text.
  EXPECT_EQ(localizedString("Count"), std::nullopt);
  EXPECT_EQ(localizedString("Missing"), std::nullopt);
  // The list is cut off in the middle of a key. A lookup still answering "2.1" from an earlier
  // read would fail here.
  write(resources + "/Info.plist", "<plist><dict><key>CFBundleVersion");
  EXPECT_EQ(localizedString("CFBundleVersion"), std::nullopt);
  if (previous) setenv("VELTRIN_RESOURCES", kept.c_str(), 1);
  else unsetenv("VELTRIN_RESOURCES");
}

}  // namespace
}  // namespace veltrin
