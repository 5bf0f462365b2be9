#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace text = platform::foundation::text;
using platform::foundation::NotFound;
using platform::foundation::Range;

namespace {
const std::string kEmoji = "\xF0\x9F\x98\x80";        // U+1F600, two UTF-16 units
const std::string kCombiningAcute = "\xCC\x81";       // U+0301
const std::string kPrecomposedE = "\xC3\xA9";         // U+00E9
}  // namespace

TEST(TextUtf16, LengthCountsSurrogatePairsAndCombiningMarksAsUnits) {
  EXPECT_EQ(text::utf16Length(""), 0u);
  EXPECT_EQ(text::utf16Length("abc"), 3u);
  EXPECT_EQ(text::utf16Length(kEmoji), 2u);
  EXPECT_EQ(text::utf16Length("e" + kCombiningAcute), 2u);
  EXPECT_EQ(text::utf16Length(kPrecomposedE), 1u);
  EXPECT_EQ(text::utf16Length("a" + kEmoji + "b"), 4u);
  // Each byte that is not well-formed counts as one replacement character.
  EXPECT_EQ(text::utf16Length("a\xFF\xC3"), 3u);
  EXPECT_EQ(text::utf16Length("\xED\xA0\x80"), 3u);  // an encoded surrogate is not UTF-8
}

TEST(TextUtf16, RoundTripsThroughUtf16) {
  std::string s = "h" + kPrecomposedE + "llo " + kEmoji + " e" + kCombiningAcute;
  EXPECT_EQ(text::fromUtf16(text::toUtf16(s)), s);
  EXPECT_EQ(text::toUtf16(kEmoji), std::u16string(u"\U0001F600"));
  EXPECT_EQ(text::fromUtf16(u"a\xD800z"), "a\xEF\xBF\xBDz");  // a lone surrogate becomes U+FFFD
  EXPECT_EQ(text::fromUtf16(text::toUtf16("a\xFF")), "a\xEF\xBF\xBD");
  // Every byte malformed: as many units as bytes, the most a text can take.
  EXPECT_EQ(text::toUtf16("\xFF\xFE\x80"), std::u16string(u"\uFFFD\uFFFD\uFFFD"));
  EXPECT_EQ(text::fromUtf16(std::u16string{0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD");  // a pair in the wrong order
}

TEST(TextUtf16, OffsetsConvertBothWays) {
  std::string s = "a" + kEmoji + "b" + kPrecomposedE + "c";  // bytes: a=0 emoji=1..4 b=5 e=6..7 c=8
  struct Case {
    std::size_t utf16, byte;
  } cases[] = {{0, 0}, {1, 1}, {2, 1} /* inside the pair */, {3, 5}, {4, 6}, {5, 8}, {6, 9}, {99, 9}};
  for (const Case& c : cases) EXPECT_EQ(text::utf8Offset(s, c.utf16), c.byte) << c.utf16;
  struct Back {
    std::size_t byte, utf16;
  } back[] = {{0, 0}, {1, 1}, {3, 1} /* inside the emoji */, {5, 3}, {6, 4}, {7, 4}, {8, 5}, {9, 6}, {50, 6}};
  for (const Back& b : back) EXPECT_EQ(text::utf16Offset(s, b.byte), b.utf16) << b.byte;
}

TEST(TextUtf16, SubstringByUtf16RangeIsClamped) {
  std::string s = "x" + kEmoji + "e" + kCombiningAcute + "z";  // units: x, pair, e, mark, z
  EXPECT_EQ(text::substring(s, Range{1, 2}), kEmoji);
  EXPECT_EQ(text::substring(s, Range{3, 2}), "e" + kCombiningAcute);
  EXPECT_EQ(text::substring(s, Range{3, 1}), "e");
  EXPECT_EQ(text::substring(s, Range{4, 100}), kCombiningAcute + "z");
  EXPECT_EQ(text::substring(s, Range{40, 2}), "");
  EXPECT_EQ(text::substring(s, Range{NotFound, 0}), "");
  EXPECT_EQ(text::substring(s, Range{2, NotFound}), kEmoji + "e" + kCombiningAcute + "z");
  EXPECT_EQ(text::substringFrom(s, 3), "e" + kCombiningAcute + "z");
  EXPECT_EQ(text::substringTo(s, 3), "x" + kEmoji);
  EXPECT_EQ(text::substringTo(s, 2), "x");  // a cut inside the pair keeps the character whole or out
}

TEST(TextUtf16, ValidatesUtf8) {
  EXPECT_TRUE(text::isValidUtf8("plain " + kEmoji + kPrecomposedE));
  for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xF0\x9F\x98"})
    EXPECT_FALSE(text::isValidUtf8(bad)) << bad;
}

TEST(TextSearch, FindsWithCaseAndDiacriticOptions) {
  using namespace text;
  struct Case {
    std::string haystack, needle;
    unsigned options;
    Range expected;
  } cases[] = {
      {"Hello World", "world", None, Range{}},
      {"Hello World", "world", CaseInsensitive, Range{6, 5}},
      {"Hello World", "o", Backwards, Range{7, 1}},
      {"Hello World", "Hello", Anchored, Range{0, 5}},
      {"Hello World", "World", Anchored, Range{}},
      {"Hello World", "World", Anchored | Backwards, Range{6, 5}},
      {"Caf" + kPrecomposedE + " au lait", "cafe", CaseInsensitive, Range{}},
      {"Caf" + kPrecomposedE + " au lait", "cafe", CaseInsensitive | DiacriticInsensitive, Range{0, 4}},
      // A decomposed accent is part of the matched character.
      {"caf" + std::string("e") + kCombiningAcute + "!", "CAFE", CaseInsensitive | DiacriticInsensitive, Range{0, 5}},
      // Canonically equal forms match each other unless the search is literal.
      {"caf" + std::string("e") + kCombiningAcute, "caf" + kPrecomposedE, None, Range{0, 5}},
      {"caf" + std::string("e") + kCombiningAcute, "caf" + kPrecomposedE, Literal, Range{}},
      {"caf" + std::string("e") + kCombiningAcute, "cafe", None, Range{}},  // would cut the accent off
      {kEmoji + " stra\xC3\x9F" "e", "STRASSE", CaseInsensitive, Range{3, 6}},
      {"stra\xC3\x9F" "e", "stras", CaseInsensitive, Range{}},  // half of a folded sharp s
      {kEmoji + "abc", "b", None, Range{3, 1}},
      {"abc", "", None, Range{}},
      {"", "a", None, Range{}},
      {"ab", "abc", None, Range{}},
      {"\xFF" "abc", "abc", None, Range{1, 3}},
  };
  for (const Case& c : cases) {
    Range r = text::find(c.haystack, c.needle, c.options);
    EXPECT_EQ(r.location, c.expected.location) << c.haystack << " / " << c.needle << " / " << c.options;
    if (c.expected.found()) {
      EXPECT_EQ(r.length, c.expected.length) << c.haystack << " / " << c.needle;
    }
  }
}

TEST(TextSearch, RegularExpressionOption) {
  using namespace text;
  EXPECT_EQ(text::find("hi @bob and @Bobby", "(@bob)\\b", RegularExpression), (Range{3, 4}));
  EXPECT_EQ(text::find("hi @bobby", "(@bob)\\b", RegularExpression).location, NotFound);
  EXPECT_EQ(text::find(kEmoji + " @bob", "@BOB", RegularExpression | CaseInsensitive), (Range{3, 4}));
  EXPECT_EQ(text::find("a1b22c333", "[0-9]+", RegularExpression | Backwards), (Range{6, 3}));
  EXPECT_EQ(text::find("x12", "[0-9]+", RegularExpression | Anchored).location, NotFound);
  EXPECT_EQ(text::find("12x", "[0-9]+", RegularExpression | Anchored), (Range{0, 2}));
  EXPECT_EQ(text::find("abc", "(unclosed", RegularExpression).location, NotFound);  // a bad pattern finds nothing
}

TEST(TextSearch, ContainsAndReplaceAll) {
  using namespace text;
  EXPECT_TRUE(text::contains("S\xC3\xA3o Paulo", "sao", CaseInsensitive | DiacriticInsensitive));
  EXPECT_FALSE(text::contains("S\xC3\xA3o Paulo", "sao", CaseInsensitive));
  EXPECT_TRUE(text::contains("is it TRUE?", "true", CaseInsensitive));
  EXPECT_EQ(text::replaceAll("a-b-c", "-", "+"), "a+b+c");
  EXPECT_EQ(text::replaceAll("Cat cat CAT", "cat", "dog", CaseInsensitive), "dog dog dog");
  EXPECT_EQ(text::replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(text::replaceAll("R" + kPrecomposedE + "sum" + kPrecomposedE, "e", "E", DiacriticInsensitive), "REsumE");
  EXPECT_EQ(text::replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(text::replaceAll("x1y22", "([0-9]+)", "<$1>", RegularExpression), "x<1>y<22>");
  EXPECT_EQ(text::replaceAll("keep", "(", "x", RegularExpression), "keep");
  EXPECT_EQ(text::replaceAll("aXa", "a", "b", Anchored), "bXa");
}

TEST(TextCompare, OrdersWithOptions) {
  using namespace text;
  EXPECT_EQ(text::compare("abc", "abd"), -1);
  EXPECT_EQ(text::compare("b", "a"), 1);
  EXPECT_EQ(text::compare("ABC", "abc", CaseInsensitive), 0);
  EXPECT_EQ(text::compare("\xC3\x89t\xC3\xA9", "ete", CaseInsensitive | DiacriticInsensitive), 0);
  EXPECT_NE(text::compare("\xC3\x89t\xC3\xA9", "ete", CaseInsensitive), 0);
}

TEST(TextCase, ChangesCaseOfUnicodeLetters) {
  EXPECT_EQ(text::lowercase("\xC3\x89T\xC3\x89 ABC"), "\xC3\xA9t\xC3\xA9 abc");
  EXPECT_EQ(text::uppercase("stra\xC3\x9F" "e"), "STRASSE");
  EXPECT_EQ(text::lowercase("I"), "i");  // no locale-specific dotless i
  EXPECT_TRUE(text::hasPrefix("@name", "@"));
  EXPECT_FALSE(text::hasPrefix("", "@"));
  EXPECT_TRUE(text::hasSuffix("photo.jpg", ".jpg"));
  EXPECT_FALSE(text::hasSuffix("jpg", "photo.jpg"));
}

TEST(TextTrim, TrimsUnicodeWhitespace) {
  EXPECT_EQ(text::trimWhitespaceAndNewlines(" \t\n\r hello world \xC2\xA0\n"), "hello world");
  EXPECT_EQ(text::trimWhitespaceAndNewlines("\xE2\x80\xA8x\xE3\x80\x80"), "x");  // line separator, ideographic space
  EXPECT_EQ(text::trimWhitespaceAndNewlines(" \n "), "");
  EXPECT_EQ(text::trimWhitespace(" \thello\n "), "hello\n");
  EXPECT_EQ(text::trimWhitespace(""), "");
}

// Where Ctrl+Left and Ctrl+Right stop (UTF-16 places): over spaces and punctuation to a word's start or end,
// whole characters kept whole, the text's ends when there is no word that way.
TEST(TextWords, StopAtTheStartOfTheWordBeforeAndTheEndOfTheWordAfter) {
  const struct {
    std::string text;
    std::size_t at;
    std::size_t before, after;
  } cases[] = {
      {"", 0, 0, 0},
      {"alpha beta", 0, 0, 5},
      {"alpha beta", 10, 6, 10},
      {"alpha beta", 3, 0, 5},              // inside a word: its own ends
      {"alpha beta", 5, 0, 10},             // at a word's end: the word after is the next one
      {"alpha beta", 6, 0, 10},
      {"alpha, ... beta!", 7, 0, 15},       // punctuation is no word
      {"   ", 1, 0, 3},                     // nothing but spaces: the text's ends
      {"it's 3.5 km", 2, 0, 4},             // an apostrophe and a decimal point stay in their word
      {"it's 3.5 km", 6, 5, 8},
      {"x " + kEmoji + " y", 2, 0, 4},      // an emoji is a word of its own, both its units kept together
      {"x " + kEmoji + " y", 5, 2, 6},
      {"cafe" + kCombiningAcute + " bar", 5, 0, 9},  // the mark stays with its letter
      {"cafe" + kCombiningAcute + " bar", 2, 0, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::previousWordStart(c.text, c.at), c.before) << "'" << c.text << "' at " << c.at;
    EXPECT_EQ(text::nextWordEnd(c.text, c.at), c.after) << "'" << c.text << "' at " << c.at;
  }
}
