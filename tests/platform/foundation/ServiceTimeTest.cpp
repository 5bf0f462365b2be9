/*
 * Checks that the service's two date layouts turn into seconds since 1970 GMT and back, whatever
 * time zone or locale the process has. Tables pin what the readers accept and refuse, then
 * formatted times go back through the matching reader. The locale suite repeats some of this with
 * a ScopedLocale held for the test body. Times are doubles compared exactly, which works because
 * the expected values are whole seconds.
 */
#include "platform/foundation/ServiceTime.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

using platform::foundation::ServiceTime;

namespace {
constexpr double kAug27 = 1219842525;  // 2008-08-27 13:08:45 GMT
}

TEST(ServiceTime, ReadsBothFormatsWithTheirOffsets) {
  struct Case {
    const char* text;
    // Failure needs its own state: -1 is a real time here, one second before 1970.
    std::optional<double> expected;
  } cases[] = {
      {"Wed Aug 27 13:08:45 +0000 2008", kAug27},
      {"Wed Aug 27 13:08:45 -0800 2008", kAug27 + 8 * 3600},
      {"Wed Aug 27 13:08:45 +0530 2008", kAug27 - 5.5 * 3600},
      {"wed aug 27 13:08:45 +0000 2008", kAug27},
      {"Wednesday August 27 13:08:45 +0000 2008", kAug27},
      {"Wed Aug  7 13:08:45 +0000 2008", kAug27 - 20 * 86400},
      {"Wed Aug 27 13:08:45 +00:00 2008  ", kAug27},
      {"Tue Feb 29 23:59:59 +0000 2000", 951868799},
      {"Wed Dec 31 23:59:59 +0000 1969", -1},
      {"Wed, 27 Aug 2008 13:08:45 +0000", kAug27},
      {"Wed, 27 Aug 2008 13:08:45 -0800", kAug27 + 8 * 3600},
      {"Wed, 27 Aug 2008 13:08:45 +0530", kAug27 - 5.5 * 3600},
  };
  // The offset is taken off the written time: 13:08:45 -0800 is 21:08:45 GMT, 8 * 3600 seconds
  // after kAug27, and +0530 lands 19800 seconds before it.
  for (const Case& c : cases) EXPECT_EQ(ServiceTime::parse(c.text), c.expected) << c.text;
  EXPECT_EQ(ServiceTime::parseCreatedAt("Wed Aug 27 13:08:45 +0000 2008"), kAug27);
  EXPECT_FALSE(ServiceTime::parseCreatedAt("Wed, 27 Aug 2008 13:08:45 +0000"));
  EXPECT_EQ(ServiceTime::parseSearchTime("Wed, 27 Aug 2008 13:08:45 +0000"), kAug27);
  EXPECT_FALSE(ServiceTime::parseSearchTime("Wed Aug 27 13:08:45 +0000 2008"));
}

TEST(ServiceTime, GarbageGivesNothing) {
  // Feb 29 fails in 2011 yet reads in 2000 above, so the day is checked against that year's month
  // length.
  for (const char* bad : {"", "garbage", "Wed Aug 27", "Wed Aug 27 13:08:45 +0000", "Wed Foo 27 13:08:45 +0000 2008",
                          "Wed Aug 32 13:08:45 +0000 2008", "Wed Feb 29 13:08:45 +0000 2011", "Wed Aug 27 24:00:00 +0000 2008",
                          "Wed Aug 27 13:61:45 +0000 2008", "Wed Aug 27 13:08:45 0000 2008", "Wed Aug 27 13:08:45 +2400 2008",
                          "Wed Aug 27 13:08:45 +0000 2008 trailing", "Wed Aug 27 13:08:45 +0000 08",
                          "Wed, 27 Aug 2008 13:08:45", "\xFF\xFE", "Wed Aug 27 13:08:45 +0000 99999"})
    EXPECT_FALSE(ServiceTime::parse(bad)) << bad;
}

TEST(ServiceTime, IgnoresTheProcessTimeZone) {
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string previous = saved ? saved : "";
  ::setenv("TZ", "America/Los_Angeles", 1);  // only to prove the parser does not look at it
  auto parsed = ServiceTime::parse("Wed Aug 27 13:08:45 +0000 2008");
  // An unset TZ differs from an empty one for the C library, so it is removed again, not set to
  // "".
  if (saved) ::setenv("TZ", previous.c_str(), 1); else ::unsetenv("TZ");
  // Read as Los Angeles summer time, the result would be 25200 seconds later.
  EXPECT_EQ(parsed, kAug27);
}

TEST(ServiceTime, FormatsInGmtAndRoundTrips) {
  EXPECT_EQ(ServiceTime::formatCreatedAt(kAug27), "Wed Aug 27 13:08:45 +0000 2008");
  EXPECT_EQ(ServiceTime::formatSearchTime(kAug27), "Wed, 27 Aug 2008 13:08:45 +0000");
  EXPECT_EQ(ServiceTime::formatCreatedAt(-1), "Wed Dec 31 23:59:59 +0000 1969");
  // The fraction is dropped; rounding would write 13:08:46.
  EXPECT_EQ(ServiceTime::formatCreatedAt(kAug27 + 0.75), "Wed Aug 27 13:08:45 +0000 2008");
  EXPECT_EQ(ServiceTime::formatCreatedAt(0.0 / 0.0), "");
  // Whole seconds, since the text holds no fraction. The last, 2099-12-31 23:59:59, does not fit a
  // signed 32-bit count.
  for (double t : {0.0, 951868799.0, 1299182700.0, 1767225600.0, 4102444799.0}) {
    EXPECT_EQ(ServiceTime::parseCreatedAt(ServiceTime::formatCreatedAt(t)), t);
    EXPECT_EQ(ServiceTime::parseSearchTime(ServiceTime::formatSearchTime(t)), t);
  }
  EXPECT_EQ(ServiceTime::secondsFromCivil(2008, 8, 27, 13, 8, 45), kAug27);
  // Months outside 1 to 12 carry into the year: month 20 of 2008 is 12 + 8, August 2009, and month
  // 0 of 2009 is December 2008.
  EXPECT_EQ(ServiceTime::secondsFromCivil(2008, 20, 27, 13, 8, 45), ServiceTime::secondsFromCivil(2009, 8, 27, 13, 8, 45));
  EXPECT_EQ(ServiceTime::secondsFromCivil(2009, 0, 1, 0, 0, 0), ServiceTime::secondsFromCivil(2008, 12, 1, 0, 0, 0));
}

// The names read in any letter case and write the same in every locale the process may have taken: a
// Turkish one keeps "I" and "i" apart for the C library's own case rules.
class ServiceTimeInEveryLocale : public ::testing::TestWithParam<std::string> {};

TEST_P(ServiceTimeInEveryLocale, NamesReadInAnyCaseAndWriteInEnglish) {
  veltrin::testing::ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  constexpr double kApr18 = 1208476800;  // Fri 2008-04-18 00:00:00 GMT
  for (const char* text : {"Fri Apr 18 00:00:00 +0000 2008", "FRI APR 18 00:00:00 +0000 2008",
                           "FRIDAY APRIL 18 00:00:00 +0000 2008", "fri, 18 apr 2008 00:00:00 +0000"})
    EXPECT_EQ(ServiceTime::parse(text), kApr18) << text;
  EXPECT_EQ(ServiceTime::formatCreatedAt(kApr18 + 0.5), "Fri Apr 18 00:00:00 +0000 2008");
  EXPECT_EQ(ServiceTime::formatSearchTime(kApr18), "Fri, 18 Apr 2008 00:00:00 +0000");
}

INSTANTIATE_TEST_SUITE_P(Locales, ServiceTimeInEveryLocale, ::testing::ValuesIn(veltrin::testing::ScopedLocale::people()),
                         [](const auto& info) { return veltrin::testing::ScopedLocale::testName(info.param); });
