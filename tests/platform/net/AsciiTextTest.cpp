// Protocol tokens fold ASCII letters alone, the same in every locale: a Turkish one keeps "I" and "i"
// apart in the C library's case functions, and no Unicode letter becomes an ASCII one.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/AsciiText.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace {

namespace ascii = platform::net::ascii;
using veltrin::testing::ScopedLocale;

class AsciiTextInEveryLocale : public ::testing::TestWithParam<std::string> {};

TEST_P(AsciiTextInEveryLocale, FoldsAsciiLettersOnly) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  EXPECT_EQ(ascii::toLower('I'), 'i');
  EXPECT_EQ(ascii::lowercase("ISO-8859-1 WINDOWS-1252 Content-Disposition MAILTO:"),
            "iso-8859-1 windows-1252 content-disposition mailto:");
  EXPECT_EQ(ascii::lowercase("\xC4\xB0stanbul \xC3\x89T\xC3\x89"), "\xC4\xB0stanbul \xC3\x89t\xC3\x89")
      << "İ and É stay as they are";
  EXPECT_TRUE(ascii::equalsIgnoringCase("CONTENT-DISPOSITION", "content-disposition"));
  EXPECT_FALSE(ascii::equalsIgnoringCase("\xC4\xB0", "i"));
  EXPECT_TRUE(ascii::startsWithIgnoringCase("APPLICATION/X-WWW-FORM-URLENCODED; charset=utf-8",
                                            "application/x-www-form-urlencoded"));
  EXPECT_TRUE(ascii::endsWithIgnoringCase("HOST.INVALID", ".invalid"));
}

// An address's scheme is read as the web engine reads it: a dotted name before a port is a scheme too.
TEST_P(AsciiTextInEveryLocale, ReadsAnAddresssSchemeAsTheWebEngineDoes) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  const std::pair<const char*, const char*> cases[] = {
      {"MAILTO:someone@example.com", "mailto"}, {"HTTP://example.com:80/", "http"}, {"a.b:1", "a.b"},
      {"x-made+up.1:path", "x-made+up.1"},      {"I:x", "i"},                       {"\xC4\xB0stanbul:x", ""},
      {"1a:b", ""},                             {":x", ""},                         {"a b:c", ""},
      {"example.com/a:b", ""},                  {"no-colon", ""},                   {"", ""},
  };
  for (const auto& [address, scheme] : cases) EXPECT_EQ(ascii::schemeOf(address), scheme) << address;
}

INSTANTIATE_TEST_SUITE_P(Locales, AsciiTextInEveryLocale, ::testing::ValuesIn(ScopedLocale::people()),
                         [](const auto& info) { return ScopedLocale::testName(info.param); });

}  // namespace
