/*
 * Checks replacement by template in two forms: one returns a new string, the other edits the
 * caller's string and returns a count. They treat a range differently, since the first returns
 * only the searched part while the second keeps the text around it. The last test searches a
 * string before and after editing it, so an earlier answer must not survive the change.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/store/RegexLayer.h"

namespace veltrin::rx {
namespace {

using platform::foundation::NotFound;

struct TemplateCase {
  const char* text;
  const char* pattern;
  const char* replacement;
  Range range;
  // Null stands for two copies of longTemplate, which the loop builds.
  const char* expected;
};

TEST(RegexReplacementTest, TemplateTable) {
  // Declared before the table because a row keeps a pointer into it. Both letters of "ab" are
  // replaced by 40 characters, so 2 characters grow to 80.
  const std::string longTemplate(40, '=');
  const TemplateCase cases[] = {
      {"hello world", "o", "0", RXWholeRange, "hell0 w0rld"},
      {"John Smith", "(\\w+) (\\w+)", "$2, $1", RXWholeRange, "Smith, John"},
      {"a.b", "\\.", "\\$1", RXWholeRange, "a$1b"},         // an escaped dollar is literal
      {"a.b", "\\.", "\\\\", RXWholeRange, "a\\b"},         // an escaped backslash is one backslash
      {"abc", "(b)", "[$0|$1]", RXWholeRange, "a[b|b]c"},  // $0 is the whole match
      {"abc", ".", "", RXWholeRange, ""},                   // everything replaced by nothing
      {"abc", "x", "y", RXWholeRange, "abc"},               // no match: the subject
      {"aaa bbb", "b", "c", Range{4, 2}, "cc"},             // only the searched range comes back
      {"aaa bbb", "x", "c", Range{1, 2}, "aa"},
      {"😀a😀a", "a", "ä", Range{2, 4}, "ä😀ä"},
      {"ab", "[ab]", longTemplate.c_str(), RXWholeRange, nullptr},  // longer than the first estimate
      {"", "^", "x", RXWholeRange, "x"},
      {"abc", "x*", "-", Range{3, 0}, "-"},  // an empty searched range is accepted
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    const std::string expected = c.expected ? c.expected : longTemplate + longTemplate;
    EXPECT_EQ(stringByReplacingOccurrencesOfRegex(c.text, c.pattern, c.replacement, c.range), expected);
  }
}

TEST(RegexReplacementTest, InPlaceReplacesTheRangeAndCountsMatches) {
  std::string text = "hello world";
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "o", "0"), 2);
  EXPECT_EQ(text, "hell0 w0rld");

  text = "aaa aaa";
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "a", "b", Range{4, 3}), 3);
  EXPECT_EQ(text, "aaa bbb");

  text = "😀a😀a tail";
  // The first emoji takes units 0 and 1, so Range{2, 4} covers "a😀a". Each "a" is doubled through
  // $0, and the emoji in front and the tail stay.
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "a", "$0$0", Range{2, 4}), 2);
  EXPECT_EQ(text, "😀aa😀aa tail");

  text = "nothing";
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "x", "y"), 0);
  EXPECT_EQ(text, "nothing");

  text = "abc";
  EXPECT_EQ(replaceOccurrencesOfRegex(text, ".", ""), 3);
  EXPECT_EQ(text, "");

  text = "abc";
  Error error;
  // A pattern that does not compile answers -1 and leaves the text alone, which keeps failure
  // apart from the 0 of a search without matches.
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "(", "y", 0, RXWholeRange, &error), -1);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(error.domain, RXICURegexErrorDomain);
}

TEST(RegexReplacementTest, TheChangedTextIsReadAfreshAfterAnInPlaceReplacement) {
  std::string text = "a1 b2";
  EXPECT_EQ(componentsMatchedByRegex(text, "\\d"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "\\d", "9$0"), 2);
  EXPECT_EQ(componentsMatchedByRegex(text, "\\d"), (std::vector<std::string>{"9", "1", "9", "2"}));
  // The text is now "a91 b92", which moves the "b" from 3 to 4.
  EXPECT_EQ(rangeOfRegex(text, "b"), (Range{4, 1}));
}

}  // namespace
}  // namespace veltrin::rx
