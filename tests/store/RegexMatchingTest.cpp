/*
 * Runs the regex layer's search, split and validity functions on literal subjects and compares
 * their answers. The split and range tests walk tables of cases, the others state their
 * expectations directly. Ranges count UTF-16 units from the start of the subject, although the
 * text is passed as UTF-8. Later tests ask the same questions repeatedly, so an answer remembered
 * from an earlier call has to agree with a newly computed one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/utypes.h>

#include "Classes/store/RegexLayer.h"
#include "RegexTweetPatterns.h"

namespace veltrin::rx {
namespace {

using platform::foundation::NotFound;
using Strings = std::vector<std::string>;

struct SplitCase {
  const char* text;
  const char* pattern;
  Range range;
  Strings pieces;
};

TEST(RegexMatchingTest, SplitTable) {
  // Empty pieces at the start and in the middle are kept, but those at the end are dropped: "x,,"
  // gives only "x". Range{2, 3} of "a,b,c" covers "b,c", so the "a" before it is not returned. An
  // empty range gives no pieces even when the text has some.
  const SplitCase cases[] = {
      {"x,,y", ",", RXWholeRange, {"x", "", "y"}},
      {"x,,", ",", RXWholeRange, {"x"}},
      {",x", ",", RXWholeRange, {"", "x"}},
      {"xyz", ",", RXWholeRange, {"xyz"}},
      {"a,b", ",", Range{1, 0}, {}},
      {"a,b,c", ",", Range{2, 3}, {"b", "c"}},
      // Each separator's captured text follows the piece before it.
      {"1+2-3", "([+-])", RXWholeRange, {"1", "+", "2", "-", "3"}},
      // An empty match where the previous match ended is no separator.
      {"abc", "x*", RXWholeRange, {"a", "b", "c"}},
      {"a😀b😀", "😀", RXWholeRange, {"a", "b"}},
      {"", ",", RXWholeRange, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    EXPECT_EQ(componentsSeparatedByRegex(c.text, c.pattern, c.range), c.pieces);
  }
}

struct RangeCase {
  const char* text;
  const char* pattern;
  Range inRange;
  int capture;
  // Counted from the start of the text, not of inRange: "abc" found through Range{1, 5} of
  // "abcabc" is {3, 3}.
  Range expected;
};

TEST(RegexMatchingTest, RangeTable) {
  const RangeCase cases[] = {
      {"say hello", "l+", RXWholeRange, 0, {6, 2}},
      {"say hello", "(h)(e)(x)?", RXWholeRange, 0, {4, 2}},
      {"say hello", "(h)(e)(x)?", RXWholeRange, 2, {5, 1}},
      {"say hello", "(h)(e)(x)?", RXWholeRange, 3, {NotFound, 0}},  // took no part
      {"say hello", "q", RXWholeRange, 0, {NotFound, 0}},
      {"abcabc", "abc", Range{1, 5}, 0, {3, 3}},
      {"abcabc", "abc", Range{1, 4}, 0, {NotFound, 0}},  // a match may not leave the range
      {"日本語の文", "の", RXWholeRange, 0, {3, 1}},
      {"", "^$", RXWholeRange, 0, {0, 0}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    EXPECT_EQ(rangeOfRegex(c.text, c.pattern, 0, c.inRange, c.capture, nullptr), c.expected);
    // This compares against the whole match, not c.capture. In the row for group 3 the group is
    // NotFound although the pattern matched, so the captured range could not stand in for the
    // match.
    EXPECT_EQ(isMatchedByRegex(c.text, c.pattern, 0, c.inRange, nullptr),
              rangeOfRegex(c.text, c.pattern, c.inRange).found());
  }
}

TEST(RegexMatchingTest, FirstMatchTexts) {
  EXPECT_EQ(stringByMatching("no match here", "\\d+"), std::nullopt);
  EXPECT_EQ(stringByMatching("a1 b22", "\\d+"), "1");
  EXPECT_EQ(stringByMatching("ab", "a(x)?(b)", 1), std::nullopt);  // group took no part
  EXPECT_EQ(stringByMatching("ab", "a(x*)b", 1), "");               // group matched nothing
  // Range{2, 4} starts after the "1", so the first digits inside it are "22".
  EXPECT_EQ(stringByMatching("a1 b22", "\\d+", Range{2, 4}), "22");
  EXPECT_EQ(stringByMatching("ÀB", "b", RXCaseless, RXWholeRange, 0, nullptr), "B");
}

// In a list, a group that took no part becomes an empty string, whereas stringByMatching answers
// nullopt for it. That keeps one entry for each match, and rows of captures equally long.
TEST(RegexMatchingTest, EveryMatchAndCaptureTables) {
  EXPECT_EQ(componentsMatchedByRegex("no digits", "\\d"), Strings{});
  EXPECT_EQ(componentsMatchedByRegex("@bob @bob", test::kNamePattern), (Strings{"@bob", "@bob"}));
  // Empty matches are found once each and never overlap a real match.
  EXPECT_EQ(componentsMatchedByRegex("aba", "a*"), (Strings{"a", "", "a", ""}));
  EXPECT_EQ(componentsMatchedByRegex("k=1 j=2 x", "(\\w)=(\\d)?", 2), (Strings{"1", "2"}));
  EXPECT_EQ(componentsMatchedByRegex("a1 b x", "([a-z])(\\d)?", 2), (Strings{"1", "", ""}));
  // The explicit range is all that is searched.
  EXPECT_EQ(componentsMatchedByRegex("a1 b2 c3", "\\w\\d", Range{3, 2}), (Strings{"b2"}));
  EXPECT_EQ(componentsMatchedByRegex("", "x"), Strings{});

  // Only the first match is broken into captures here, with the whole match in front; the array
  // form below does it for every match.
  EXPECT_EQ(captureComponentsMatchedByRegex("k=1 j=2", "(\\w)=(\\d)"), (Strings{"k=1", "k", "1"}));
  EXPECT_EQ(captureComponentsMatchedByRegex("none", "(\\w)=(\\d)"), Strings{});
  using Nested = std::vector<Strings>;
  EXPECT_EQ(arrayOfCaptureComponentsMatchedByRegex("k=1 j=", "(\\w)=(\\d)?"),
            (Nested{{"k=1", "k", "1"}, {"j=", "j", ""}}));
  EXPECT_EQ(arrayOfCaptureComponentsMatchedByRegex("k=1 j=2", "(\\w)=(\\d)", Range{4, 3}),
            (Nested{{"j=2", "j", "2"}}));
}

TEST(RegexMatchingTest, RepeatedQuestionsOnOneSubjectAgree) {
  // Range and match questions on the same pattern and text reuse the previous answer.
  const std::string text = "one two three";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rangeOfRegex(text, "t(\\w+)"), (Range{4, 3}));
    EXPECT_EQ(rangeOfRegex(text, "t(\\w+)", 1), (Range{5, 2}));
    EXPECT_EQ(componentsMatchedByRegex(text, "t(\\w+)"), (Strings{"two", "three"}));
  }
  // A changed text under the same pattern is searched again.
  std::string changing = "aaa";
  EXPECT_EQ(componentsMatchedByRegex(changing, "a"), (Strings{"a", "a", "a"}));
  // The new text has the same length and sits in the same string object, so neither is enough to
  // recognise a remembered subject: reusing the old answer would give three matches instead of
  // two.
  changing = "aba";
  EXPECT_EQ(componentsMatchedByRegex(changing, "a"), (Strings{"a", "a"}));
}

TEST(RegexMatchingTest, AnEmptyMatchAtTheEndIsFoundEveryTimeItIsAskedFor) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rangeOfRegex("", "^$"), (Range{0, 0}));
    EXPECT_TRUE(isMatchedByRegex("", "^$"));
    EXPECT_EQ(componentsMatchedByRegex("", "^$"), (Strings{""}));
    EXPECT_EQ(rangeOfRegex("ab", "$"), (Range{2, 0}));
    // The "b" lies before the range, so the optional part matches nothing and the match is the
    // empty one at position 2.
    EXPECT_TRUE(isMatchedByRegex("ab", "b?$", Range{2, 0}));
    EXPECT_EQ(componentsMatchedByRegex("ab", "b?$", Range{2, 0}), (Strings{""}));
  }
}

TEST(RegexMatchingTest, LongSubjectWithManyMatches) {
  // More matches than the first range store holds: every one is kept, in order.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "w" + std::to_string(i % 10) + " ";
  auto all = componentsMatchedByRegex(text, "w(\\d)", 1);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 5000u);
  EXPECT_EQ((*all)[0], "0");
  EXPECT_EQ((*all)[4999], "9");
  auto pieces = componentsSeparatedByRegex(text, " ");
  ASSERT_TRUE(pieces);
  // The text ends with a separator, and the empty piece after it is dropped; otherwise there would
  // be 5001.
  EXPECT_EQ(pieces->size(), 5000u);
}

TEST(RegexMatchingTest, CaptureCountsAndValidity) {
  // Groups are counted as written in the pattern, nested and optional ones included: (a), (b(c))
  // and (c) make 3.
  EXPECT_EQ(captureCountForRegex("(a)(b(c))?"), 3);
  EXPECT_EQ(captureCount("(a)|(b)"), 2);
  EXPECT_EQ(captureCount("(unclosed"), -1);
  EXPECT_TRUE(isRegexValid("a+"));
  // "a++" alone is a valid possessive repeat in ICU; the unmatched parenthesis is what makes the
  // pattern invalid.
  EXPECT_FALSE(isRegexValid("a++)"));
  // An empty pattern is ICU's to judge, and ICU refuses it.
  Error error;
  EXPECT_FALSE(isRegexValidWithOptions("", 0, &error));
  EXPECT_EQ(error.code, U_ILLEGAL_ARGUMENT_ERROR);
}

TEST(RegexMatchingTest, OptionsChangeTheMatch) {
  EXPECT_EQ(componentsMatchedByRegex("A a", "a"), (Strings{"a"}));
  EXPECT_EQ(componentsMatchedByRegex("A a", "a", RXCaseless, RXWholeRange, 0, nullptr), (Strings{"A", "a"}));
  EXPECT_EQ(componentsMatchedByRegex("x\ny", "^\\w", RXMultiline, RXWholeRange, 0, nullptr), (Strings{"x", "y"}));
  EXPECT_EQ(componentsMatchedByRegex("x\ny", "x.y", RXDotAll, RXWholeRange, 0, nullptr), (Strings{"x\ny"}));
}

}  // namespace
}  // namespace veltrin::rx
