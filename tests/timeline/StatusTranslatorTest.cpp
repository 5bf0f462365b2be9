/*
 * Covers the text handling around a translation request: decoding decimal character references to
 * UTF-8, picking the translated text out of a JSON reply, and building the address to ask. Picking
 * the text also decodes it, so the caller gets plain characters. Language and host come from the
 * standard user defaults, which the last test resets.
 */
#include "Classes/timeline/StatusTranslator.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"

namespace veltrin::testing {
namespace {

TEST(StatusTranslatorTest, CharacterReferencesBecomeWholeCodePoints) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A reference with no digits, or one naming zero, a surrogate (55296 is 0xD800) or a value past
  // 0x10FFFF (1114112 is 0x110000), becomes U+FFFD, bytes EF BF BD. An unterminated one stays as
  // written.
  const Case cases[] = {
      {"it&#39;s", "it's"},
      {"&#8364; 5", "\xE2\x82\xAC 5"},
      {"&#128512;", "\xF0\x9F\x98\x80"},
      {"&#0;", "\xEF\xBF\xBD"},
      {"&#55296;", "\xEF\xBF\xBD"},
      {"&#1114112;", "\xEF\xBF\xBD"},
      {"&#123456789012345678901234567890;", "\xEF\xBF\xBD"},
      {"&#;x", "\xEF\xBF\xBDx"},
      {"a &#39 b", "a &#39 b"},
      {"x&#39;y&#", "x'y&#"},
      {"&amp; &lt;", "&amp; &lt;"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StatusTranslator::translateCharacters(c.text), c.expected);
  }
}

TEST(StatusTranslatorTest, RepliesWithoutATranslatedTextGiveNothing) {
  EXPECT_EQ(StatusTranslator::translatedTextOf("{\"responseData\":{\"translatedText\":\"Hallo &#39;x&#39;\"}}"),
            std::optional<std::string>("Hallo 'x'"));
  // The bodies fail at different depths, from no JSON at all to a translatedText that is not a
  // string.
  for (const char* body : {"", "<html>", "[]", "{\"responseData\":[]}", "{\"responseData\":{\"translatedText\":null}}",
                           "{\"responseData\":{\"translatedText\":[\"a\"]}}", "{\"responseData\":{}}"}) {
    SCOPED_TRACE(body);
    EXPECT_FALSE(StatusTranslator::translatedTextOf(body));
  }
}

TEST(StatusTranslatorTest, TargetLanguageAndAddress) {
  TempHome home;
  auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
  defaults.setObject(platform::foundation::Value(platform::foundation::Array{platform::foundation::Value("fr"),
                                                                             platform::foundation::Value("de")}),
                     "AppleLanguages");
  EXPECT_EQ(StatusTranslator::targetLanguage(), "fr");
  defaults.setObject(platform::foundation::Value("tr.test:81/x"), StatusTranslator::kHostKey);
  EXPECT_EQ(StatusTranslator::requestAddress("a&b=c #d +e", "", "fr"),
            "http://tr.test:81/x/ajax/services/language/translate?v=1.0&langpair=%7Cfr&q=a%26b%3Dc%20%23d%20%2Be");
  veltrin::testing::resetStandardUserDefaults();
}

}  // namespace
}  // namespace veltrin::testing
