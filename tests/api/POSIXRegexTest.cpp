#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/api/POSIXRegex.h"

using veltrin::matchesWithSubstring;

TEST(POSIXRegex, CaptureTable) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
    std::vector<std::string> captures;
  } cases[] = {
      {"b", "(a)|(b)", true, {"", "b"}},  // a group that took no part gives ""
      {"c", "(a)|(b)", false, {}},
      {"abc", "(", false, {}},                     // does not compile
      {"abc", "[", false, {}},
      {"abc", "b", true, {}},                      // no groups: nothing appended
      {"<mediaurl>http://x.example/abc</mediaurl><mediaurl>2</mediaurl>", "<mediaurl>(.*)</mediaurl>", true,
       {"http://x.example/abc</mediaurl><mediaurl>2"}},  // greedy, first match only
      {"<id>123</id>", "<id>([0-9]+)</id>", true, {"123"}},
      {"line one\nline two", "one.line", true, {}},  // "." crosses a line feed
      {"ABC", "abc", false, {}},                     // case matters
      {"joe_user@2", "^[A-Za-z0-9_@]+$", true, {}},  // the account form's user-name check
      {"joe user", "^[A-Za-z0-9_@]+$", false, {}},
      {"key=caf\xC3\xA9;", "key=([^;]*);", true, {"caf\xC3\xA9"}},
      {"x", "((x)(y)?)", true, {"x", "x", ""}},
      {"", "^$", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
    std::vector<std::string> captures;
    EXPECT_EQ(matchesWithSubstring(c.text, c.pattern, &captures), c.matches);
    EXPECT_EQ(captures, c.captures);
  }
}

TEST(POSIXRegex, AppendsWithoutEmptyingAndAcceptsNoArray) {
  std::vector<std::string> captures{"kept"};
  EXPECT_TRUE(matchesWithSubstring("k=v", "(.)=(.)", &captures));
  EXPECT_EQ(captures, (std::vector<std::string>{"kept", "k", "v"}));
  EXPECT_FALSE(matchesWithSubstring("k=v", "(x)", &captures));
  EXPECT_EQ(captures.size(), 3u);
  EXPECT_TRUE(matchesWithSubstring("k=v", "(.)=(.)", nullptr));
}

TEST(POSIXRegex, HalfACharacterCapturedIsStillText) {
  // The group ends inside the two bytes of "é": the capture must not carry a broken sequence.
  std::vector<std::string> captures;
  ASSERT_TRUE(matchesWithSubstring("caf\xC3\xA9", "(caf.)", &captures));
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0], "caf\xEF\xBF\xBD");
  // A zero byte in the pattern cannot silently shorten it.
  EXPECT_FALSE(matchesWithSubstring("abc", std::string_view("a\0z", 3), &captures));
}
