/*
 * Runs tables of inputs through the two percent-escaping functions and then sends one text through
 * both. Escaping takes two adjusting sets, one of characters to leave alone and one of extra
 * characters to escape. Unescaping gives an optional, so a failure stays distinct from an empty
 * result.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Text.h"

namespace text = platform::foundation::text;

TEST(PercentEscaping, AddsEscapesForCharactersOutsideUrls) {
  struct Case {
    std::string input, leave, also, expected;
  } cases[] = {
      {"plain-text_1.2~", "", "", "plain-text_1.2~"},
      {"a b", "", "", "a%20b"},
      {"q?a=1&b=2+3;x:y@z/$,!*'()", "", "", "q?a=1&b=2+3;x:y@z/$,!*'()"},  // legal characters stay
      {"100% \"<>#[]{}|\\^`", "", "", "100%25%20%22%3C%3E%23%5B%5D%7B%7D%7C%5C%5E%60"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "", "", "caf%C3%A9%20%F0%9F%98%80"},
      {"a%20b c", "%", "", "a%20b%20c"},                                   // leave "%" for existing escapes
      {"#frag [x]", "#[]", "", "#frag%20[x]"},
      {"a&b=c+d/e?f", "", "!*'();:@&=+$,/?%#[]", "a%26b%3Dc%2Bd%2Fe%3Ff"},
      {"?=&+ x", "", "?=&+", "%3F%3D%26%2B%20x"},
      {"\xFF\x01", "", "", "%FF%01"},                                      // raw bytes of bad text
      {"", "", "", ""},
  };
  // With "&" in the third argument "a&b" becomes "a%26b", though "&" stays by default; with "%" in
  // the second, "a%20b c" keeps its escape and gains one for the blank.
  for (const Case& c : cases) EXPECT_EQ(text::addPercentEscapes(c.input, c.leave, c.also), c.expected) << c.input;
}

TEST(PercentEscaping, ReplacesEscapesOrFails) {
  struct Case {
    std::string input;
    std::optional<std::string> expected;
  } cases[] = {
      {"a%20b", "a b"},
      {"%23tag", "#tag"},
      {"%c3%a9%C3%A9", "\xC3\xA9\xC3\xA9"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"no escapes + here", "no escapes + here"},
      {"", ""},
      {"100%", std::nullopt},
      {"%2", std::nullopt},
      {"%zz", std::nullopt},
      {"%C3", std::nullopt},      // half a character
      {"%FF%FE", std::nullopt},   // not UTF-8
      {"%00", std::string(1, '\0')},
  };
  // A null result covers both broken escapes and escapes whose bytes are not UTF-8; "%00" is
  // neither and gives a one-byte string.
  for (const Case& c : cases) EXPECT_EQ(text::replacePercentEscapes(c.input), c.expected) << c.input;
}

TEST(PercentEscaping, RoundTripsAnyText) {
  std::string s = "Tweet: caf\xC3\xA9 & \"quotes\" 100% #tag \xF0\x9F\x98\x80";
  std::string escaped = text::addPercentEscapes(s, "", "!*'();:@&=+$,/?%#[]");
  // With the reserved characters escaped too, just letters, digits, "-_.~" and the escapes' own
  // "%" may remain.
  EXPECT_EQ(escaped.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~%"),
            std::string::npos);
  EXPECT_EQ(text::replacePercentEscapes(escaped), s);
}
