// The timeline as terminal text: times, retweets, escapes undone, hostile text and entries that are
// not statuses.
#include <gtest/gtest.h>

#include <string>

#include "app/TimelineText.h"
#include "platform/foundation/ServiceTime.h"

namespace veltrin {
namespace {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::ServiceTime;
using platform::foundation::Value;

// A fixed present, handed to each call, keeps the expected texts independent of the clock.
constexpr double kNow = 1767225600;  // 2026-01-01 00:00:00 UTC

// The smallest entry these tests print in full, made `age` seconds before kNow; a negative age
// lies in the future.
Value status(const std::string& screenName, const std::string& text, double age) {
  return Dictionary{{"id_str", "10"},
                    {"created_at", ServiceTime::formatCreatedAt(kNow - age)},
                    {"text", text},
                    {"user", Dictionary{{"screen_name", screenName}}}};
}

TEST(TimelineTextTest, TimesAreRelativeWhileRecent) {
  // The cases sit on both sides of each change of unit. Parts of a unit are dropped, not rounded:
  // 3599 seconds are 59 whole minutes. From 7 days on, the date is given.
  struct Case {
    double age;
    const char* text;
  } cases[] = {
      {0, "0s ago"},           {59, "59s ago"},   {60, "1m ago"},
      {3599, "59m ago"},       {3600, "1h ago"},  {86399, "23h ago"},
      {86400, "1d ago"},       {6 * 86400 + 1, "6d ago"},
      {7 * 86400, "2025-12-25 00:00 UTC"},
      {-30, "just now"},                                  // a little clock skew
      {-3600, "2026-01-01 01:00 UTC"},                    // well in the future
      {400 * 86400 + 3 * 3600 + 5 * 60, "2024-11-26 20:55 UTC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimelineText::timeText(ServiceTime::formatCreatedAt(kNow - c.age), kNow), c.text) << c.age;
  }
  // The last one is a real date in another layout than the service's, and is not guessed at.
  for (const char* unreadable : {"", "yesterday", "Wed, 27 Aug 2008 13:08:45 +0000"}) {
    EXPECT_EQ(TimelineText::timeText(unreadable, kNow), "unknown time") << unreadable;
  }
}

TEST(TimelineTextTest, AStatusBlock) {
  // Escapes are undone once only: "&amp;amp;" becomes "&amp;" and stays so.
  EXPECT_EQ(TimelineText::formatStatus(status("alice", "a &lt;b&gt; &amp;amp; &quot;c&quot;", 300), kNow),
            "@alice · 5m ago\n  a <b> &amp; \"c\"\n");
  EXPECT_EQ(TimelineText::formatStatus(status("alice", "two\nlines", 5), kNow), "@alice · 5s ago\n  two\n  lines\n");

  // A retweet shows the original's author, time and text, and who retweeted it.
  Dictionary retweet = *status("bob", "RT @carol: hello", 10).asDictionary();
  // The two ages differ on purpose: 7200 seconds give the "2h ago" of the original, where the
  // retweet's own 10 would give "10s ago".
  retweet.set("retweeted_status", status("carol", "hello", 7200));
  EXPECT_EQ(TimelineText::formatStatus(Value(retweet), kNow), "@carol · 2h ago · retweeted by @bob\n  hello\n");
}

// Each control becomes one space, so "\r\t" leaves two, and the two bytes of U+009B leave one.
// U+00A0 begins with the same byte and is kept. The literals are split because a hex escape would
// swallow a following "d" or "1".
TEST(TimelineTextTest, ServiceTextCannotDriveTheTerminal) {
  // ESC sequences, other C0 controls, DEL and the C1 controls (CSI is U+009B) become spaces.
  EXPECT_EQ(TimelineText::printable("a\x1b[2Jb\r\tc\x7f" "d\xc2\x9b" "1m\xc2\xa0" "é"), "a [2Jb  c d 1m\xc2\xa0" "é");
  EXPECT_EQ(TimelineText::formatStatus(status("ev\x1bil", "x\x07y", 1), kNow), "@ev il · 1s ago\n  x y\n");
}

TEST(TimelineTextTest, EntriesThatAreNotStatusesAreLeftOut) {
  Dictionary noUser{{"text", "who wrote this"}, {"created_at", "garbage"}};
  Dictionary noText{{"user", Dictionary{{"screen_name", "x"}}}};
  Dictionary brokenRetweet = *status("dan", "kept", 1).asDictionary();
  brokenRetweet.set("retweeted_status", "not a status");
  Array timeline{status("alice", "first", 1), Value("text"), Value(noText), Value(noUser), Value(),
                 Value(Array{}), Value(brokenRetweet)};
  // Of seven entries three are printed. A missing user becomes "@?" and a retweet without a proper
  // original is shown as a plain status; the entry without text, the bare string, the null and the
  // array vanish without leaving a blank line.
  EXPECT_EQ(TimelineText::format(timeline, kNow),
            "@alice · 1s ago\n  first\n"
            "\n@? · unknown time\n  who wrote this\n"
            "\n@dan · 1s ago\n  kept\n");
  EXPECT_EQ(TimelineText::format(Array{}, kNow), "");
}

}  // namespace
}  // namespace veltrin
