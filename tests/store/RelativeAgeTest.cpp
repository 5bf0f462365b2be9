/*
 * Checks how the age of a tweet is worded, by setting a virtual clock a known number of seconds
 * after a fixed creation time. Four classes share the same boundaries: three answer in words and
 * SearchItem in single letters.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Classes/store/MyStatus.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/store/NearByStatus.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/SearchItem.h"
#include "platform/foundation/ServiceTime.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::ServiceTime;

constexpr const char* kCreatedAt = "Wed Aug 27 13:08:45 +0000 2008";
// The same moment as kCreatedAt in the comma form that the search classes read, so one clock
// serves both.
constexpr const char* kSearchTime = "Wed, 27 Aug 2008 13:08:45 +0000";

struct AgeCase {
  long long seconds;
  const char* words;
  const char* letters;
};

// Ages are cut down, not rounded: 90 seconds is still 1 minute. Rows sit on both sides of a change
// of unit, as with 604799 and 604800 seconds, where 6 days become 1 week. From 2419200 seconds,
// which is 28 days, the count gives way to fixed words without a number.
const AgeCase kAges[] = {
    {-30, "0 seconds ago", "0 s "},  // written in the future
    {0, "0 seconds ago", "0 s "},
    {1, "1 second ago", "1 s "},
    {59, "59 seconds ago", "59 s "},
    {60, "1 minute ago", "1 m "},
    {90, "1 minute ago", "1 m "},
    {3599, "59 minutes ago", "59 m "},
    {3600, "1 hour ago", "1 h "},
    {86399, "23 hours ago", "23 h "},
    {86400, "1 day ago", "1 d "},
    {604799, "6 days ago", "6 d "},
    {604800, "1 week ago", "1 w "},
    {2419199, "3 weeks ago", "3 w "},
    {2419200, "months ago", "months ago"},
    {30 * 86400, "months ago", "months ago"},
};

TEST(RelativeAgeTest, BoundariesOnTheVirtualClock) {
  const double written = ServiceTime::parseCreatedAt(kCreatedAt).value();
  for (const AgeCase& age : kAges) {
    SCOPED_TRACE(age.seconds);
    testing::VirtualClock clock(written + static_cast<double>(age.seconds));
    EXPECT_EQ(MyStatus::getPostedTime(kCreatedAt), age.words);
    EXPECT_EQ(MyStatusMini::getPostedTime(kCreatedAt), age.words);
    EXPECT_EQ(NearByStatus::getPostedTime(kSearchTime), age.words);
    EXPECT_EQ(SearchItem::getPostedTime(kSearchTime), age.letters);
  }
}

TEST(RelativeAgeTest, OffsetsAreReadAndTheZoneIsLeftAlone) {
  ::setenv("TZ", "America/New_York", 1);
  const double written = ServiceTime::parseCreatedAt(kCreatedAt).value();
  testing::VirtualClock clock(written + 7200);
  EXPECT_EQ(MyStatus::getPostedTime("Wed Aug 27 13:08:45 +0000 2008"), "2 hours ago");
  // the same moment written an hour ahead
  EXPECT_EQ(MyStatus::getPostedTime("Wed Aug 27 14:08:45 +0100 2008"), "2 hours ago");
  // 11:08:45 at two hours behind UTC is 13:08:45 UTC, again two hours before the clock's 15:08:45.
  EXPECT_EQ(SearchItem::getPostedTime("Wed, 27 Aug 2008 11:08:45 -0200"), "2 h ");
  EXPECT_STREQ(std::getenv("TZ"), "America/New_York");
  ::unsetenv("TZ");
}

TEST(RelativeAgeTest, UnreadableTimesReadAsLongAgo) {
  testing::VirtualClock clock;
  // An hour of 25 and a date without a time of day count as unreadable, just like text that is no
  // date.
  for (const char* text : {"", "yesterday", "Wed Aug 27 25:08:45 +0000 2008", "Wed, 27 Aug 2008"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MyStatus::getPostedTime(text), "months ago");
    EXPECT_EQ(SearchItem::getPostedTime(text), "months ago");
  }
}

}  // namespace
}  // namespace veltrin
