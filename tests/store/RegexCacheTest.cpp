/*
 * Checks that compiled patterns are kept and reused, by reading the shared cache's compile count
 * and entry count around ordinary matching calls. The compile count is compared with an earlier
 * reading, while the entry count is compared as it stands, which works because the fixture empties
 * the cache around each test. Further tests empty the cache by a flush or a memory warning, fill
 * it to its limit and use it from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Classes/store/RXLowMemoryWarningObserver.h"
#include "Classes/store/RegexCache.h"
#include "Classes/store/RegexLayer.h"
#include "RegexTweetPatterns.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace veltrin::rx {
namespace {

using Strings = std::vector<std::string>;

class RegexCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { clearStringCache(); }
  void TearDown() override { clearStringCache(); }
  static std::uint64_t compiles() { return RegexCache::shared().compileCount(); }
  static std::size_t compiled() { return RegexCache::shared().compiledEntryCount(); }
};

TEST_F(RegexCacheTest, APatternCompilesOncePerOptions) {
  const std::uint64_t before = compiles();
  std::string pattern = "b+";
  EXPECT_EQ(componentsMatchedByRegex("abba", pattern), Strings{"bb"});
  EXPECT_TRUE(isMatchedByRegex("xb", pattern));
  EXPECT_EQ(captureCount(std::string("b+")), 0);  // equal text from another string: the same entry
  // Three different calls have used "b+" by now, but it was compiled once.
  EXPECT_EQ(compiles(), before + 1);

  EXPECT_EQ(componentsMatchedByRegex("aBba", pattern, RXCaseless, RXWholeRange, 0, nullptr), Strings{"Bb"});
  // The options belong to the key: "b+" with RXCaseless is a second entry beside the plain one.
  EXPECT_EQ(compiles(), before + 2);
  EXPECT_EQ(compiled(), 2u);

  // The cache keeps its own copy: changing the caller's pattern afterwards changes nothing cached.
  pattern = "a+";
  EXPECT_EQ(componentsMatchedByRegex("abba", pattern), (Strings{"a", "a"}));
  EXPECT_EQ(componentsMatchedByRegex("abba", "b+"), Strings{"bb"});
  // Only "a+" was new; "b+" was answered from its first entry, or this would be before + 4.
  EXPECT_EQ(compiles(), before + 3);
}

TEST_F(RegexCacheTest, FlushingAndTheMemoryWarningEmptyIt) {
  componentsMatchedByRegex("a", "a");
  componentsMatchedByRegex("b", "b");
  EXPECT_EQ(compiled(), 2u);
  clearStringCache();
  EXPECT_EQ(compiled(), 0u);

  componentsMatchedByRegex("a", "a");
  RXLowMemoryWarningObserver::lowMemoryWarning();
  EXPECT_EQ(compiled(), 0u);
  // Read after the warning, so the one further compile below shows that the entry for "a" was
  // really dropped.
  const std::uint64_t before = compiles();
  EXPECT_EQ(componentsMatchedByRegex("a", "a"), Strings{"a"});
  EXPECT_EQ(compiles(), before + 1);
}

// Nobody registers the layer for the warning: it is listening from the moment the program is loaded.
TEST_F(RegexCacheTest, ThePlatformsMemoryWarningEmptiesIt) {
  componentsMatchedByRegex("a b", "\\w");
  componentsMatchedByRegex(std::string(3000, 'x'), "x+");  // a long subject copy too
  EXPECT_EQ(compiled(), 2u);
  platform::foundation::NotificationCenter::defaultCenter().post(
      platform::ui::Application::kDidReceiveMemoryWarningNotification);
  EXPECT_EQ(compiled(), 0u);

  // Fills the cache again, since the next check would pass on an empty cache whether the warning
  // worked or not.
  componentsMatchedByRegex("a", "a");
  platform::ui::Application::shared().receiveMemoryWarning();
  EXPECT_EQ(compiled(), 0u);
  EXPECT_EQ(componentsMatchedByRegex("a b", "\\w"), (Strings{"a", "b"}));
}

TEST_F(RegexCacheTest, AMemoryWarningWhileTheLockIsHeldEmptiesItWhenReleased) {
  componentsMatchedByRegex("a", "a");
  {
    // The lock is held here while another thread gives the warning. If the warning waited for the
    // lock, join() would not return. The inner scope releases the lock before the count is read.
    RegexCache::Lock lock(RegexCache::shared());
    std::thread warner([] { RXLowMemoryWarningObserver::lowMemoryWarning(); });
    warner.join();  // returned without waiting for the lock
  }
  EXPECT_EQ(compiled(), 0u);
}

TEST_F(RegexCacheTest, StaysBoundedAndKeepsAnsweringAfterEvictions) {
  // The patterns x0y to x199y all differ, so each one asks for an entry of its own.
  for (int i = 0; i < 200; ++i) {
    const std::string pattern = "x" + std::to_string(i) + "y";
    ASSERT_EQ(componentsMatchedByRegex("x" + std::to_string(i) + "y", pattern)->size(), 1u);
  }
  EXPECT_EQ(compiled(), RegexCache::kEntries);
  // "x0y" was the oldest pattern; its answer must be right whether it is still cached or has to be
  // compiled again.
  EXPECT_EQ(componentsMatchedByRegex("x0y x0y", "x0y"), (Strings{"x0y", "x0y"}));
}

TEST_F(RegexCacheTest, FlushingOneTextKeepsResultsRight) {
  std::string text = "k1 k2";
  EXPECT_EQ(componentsMatchedByRegex(text, "k\\d"), (Strings{"k1", "k2"}));
  flushCachedRegexData(text);
  // Flushing a text without cached data must do no harm.
  flushCachedRegexData("a text nobody searched");
  EXPECT_EQ(componentsMatchedByRegex(text, "k\\d"), (Strings{"k1", "k2"}));
  EXPECT_EQ(rangeOfRegex(text, "k2"), (Range{3, 2}));
}

TEST_F(RegexCacheTest, EightThreadsMatchOnePattern) {
  const std::uint64_t before = compiles();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is copied because the loop changes it; wrong is shared, hence atomic.
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 1500; ++i) {
        const std::string tag = "t" + std::to_string(t) + "_" + std::to_string(i);
        // Each text carries its thread and turn number, so a result taken from another thread's
        // subject shows up as a mismatch.
        const std::string text = "😀 #" + tag + " and ＃日本 @x" + tag;
        auto tags = componentsMatchedByRegex(text, test::kTagPattern, 2);
        auto names = componentsMatchedByRegex(text, test::kNamePattern);
        if (tags != Strings{tag, "日本"} || names != Strings{"@x" + tag}) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // 8 threads with 1500 turns make 24000 calls, yet the two patterns are compiled once each.
  EXPECT_EQ(compiles(), before + 2);
}

}  // namespace
}  // namespace veltrin::rx
