#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Classes/store/RegexCache.h"
#include "Classes/store/RegexLayer.h"
#include "Classes/store/TweetTextScanner.h"
#include "RegexTweetPatterns.h"

namespace veltrin::rx {
namespace {

using test::kLinkPattern;
using test::kNamePattern;
using test::kTagPattern;
using Strings = std::vector<std::string>;

struct TweetCase {
  const char* text;
  Strings links;
  Strings names;
  Strings tags;
};

const TweetCase kTweets[] = {
    {"Check http://example.com/a_(b) now", {"http://example.com/a_(b)"}, {}, {}},
    {"go to www.example.org, or example.co.uk/path.", {"www.example.org", "example.co.uk/path"}, {}, {}},
    {"\"https://x.io/p?q=1&r=2\" and (HTTP://Y.IO/z)!", {"https://x.io/p?q=1&r=2", "HTTP://Y.IO/z"}, {}, {}},
    {"😀 @alice and @bob_99 said hi @alice 😀", {}, {"@alice", "@bob_99", "@alice"}, {}},
    {"mail a@b or @x-y_z, not @", {}, {"@x-y_z"}, {}},
    {"#swift is fun ＃日本語 tag", {}, {}, {"#swift", " ＃日本語"}},
    {"&#39; and /#frag are no tags, (#ok) is", {}, {}, {"(#ok"}},
    {"Привет @иван #тест", {}, {}, {" #тест"}},
    {"café\u0301 #nai\u0308ve e\u0301te\u0301", {}, {}, {" #nai\u0308ve"}},
    {"مرحبا #عربي @ali_1 https://例え.jp/パス 🎉",
     {"https://例え.jp/パス"},
     {"@ali_1"},
     {" #عربي"}},
    {"👍🏽 see https://t.co/abc 👍🏽 #a1#b2 @c1@d2", {"https://t.co/abc"}, {"@c1"}, {" #a1"}},
    {"to someone@example.com, x.y@z1 (@ok) é@no e\u0301@no 日本@ja .@dot", {}, {"@ok", "@ja", "@dot"}, {}},
    {"", {}, {}, {}},
};

TEST(RegexTweetPatternsTest, FindsLinksNamesAndTagsInTextOrder) {
  for (const TweetCase& tweet : kTweets) {
    SCOPED_TRACE(tweet.text);
    EXPECT_EQ(componentsMatchedByRegex(tweet.text, kLinkPattern), tweet.links);
    EXPECT_EQ(componentsMatchedByRegex(tweet.text, kNamePattern), tweet.names);
    EXPECT_EQ(componentsMatchedByRegex(tweet.text, kTagPattern), tweet.tags);
  }
}

// A start compiles the scanner's patterns on a thread of its own beside the first searches: a search that
// comes while they compile finds what it finds once they are ready. Twice: on an empty cache, and with the
// patterns already in it.
TEST(RegexTweetPatternsTest, ScannerFindsTheSameWhileItsPatternsCompileOnAnotherThread) {
  RegexCache::shared().clear();
  for (int round = 0; round < 2; ++round) {
    std::jthread compiling(&TweetTextScanner::compilePatterns);
    for (const TweetCase& tweet : kTweets) {
      SCOPED_TRACE(std::string(tweet.text) + " round " + std::to_string(round));
      EXPECT_EQ(TweetTextScanner::scanStringForLinks(tweet.text), tweet.links);
      EXPECT_EQ(TweetTextScanner::scanStringForUsernames(tweet.text), tweet.names);
      EXPECT_EQ(TweetTextScanner::scanStringForHashtags(tweet.text), tweet.tags);
    }
  }
}

TEST(RegexTweetPatternsTest, RangesCountUtf16UnitsPastEmojiAndMarks) {
  // 😀 is two UTF-16 units; the combining acute accent is one.
  EXPECT_EQ(rangeOfRegex("😀 @alice", kNamePattern), (Range{3, 6}));
  EXPECT_EQ(rangeOfRegex("e\u0301 #tag", kTagPattern), (Range{2, 5}));
  EXPECT_EQ(rangeOfRegex("😀 @alice", kNamePattern, 1), (Range{4, 5}));
  EXPECT_EQ(stringByMatching("😀😀 ＃タグ!", kTagPattern, 2), "タグ");
}

TEST(RegexTweetPatternsTest, NameScanCapturesTheNameWithoutTheAtSign) {
  EXPECT_EQ(componentsMatchedByRegex("hi @alice, @bob!", kNamePattern, 1), (Strings{"alice", "bob"}));
  // A tag at the very start has no character before it: group 1 took part, matching nothing.
  EXPECT_EQ(captureComponentsMatchedByRegex("#first and #second", kTagPattern), (Strings{"#first", "", "first"}));
}

}  // namespace
}  // namespace veltrin::rx
