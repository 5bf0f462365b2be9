/*
 * Checks dates, time zones and the date formatter against instants whose calendar readings are
 * known. Dates are seconds since 1970 in GMT; a zone turns them into local readings, and a
 * formatter combines a pattern or style with a zone and locale to write text or read it back. The
 * default zone and locale are shared settings, so tests that may change them use a fixture that
 * puts them back afterwards.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "support/VirtualClock.h"

using platform::foundation::Date;
using platform::foundation::DateFormatter;
using platform::foundation::TimeZone;

namespace {

// The two instants lie on either side of the change to summer time in Paris: one hour ahead of GMT
// on this date, two hours on the August one.
constexpr double kMarch3 = 1299182700;  // 2011-03-03 20:05:00 GMT
constexpr double kAug27 = 1219842525;   // 2008-08-27 13:08:45 GMT

// Restores the program's default zone and locale after each test.
class DateFixture : public ::testing::Test {
 protected:
  // Defaults outlive the test that set them, so without this a later test could format in a zone
  // or locale left by an earlier one.
  void TearDown() override {
    TimeZone::resetDefault();
    DateFormatter::setDefaultLocale("en_US");
  }
  // An unknown name marks the test as failed and yields GMT, so the test goes on without
  // dereferencing an empty result.
  static TimeZone zone(const char* name) {
    auto z = TimeZone::named(name);
    EXPECT_TRUE(z) << name;
    return z ? *z : TimeZone::gmt();
  }
};

}  // namespace

TEST(Date, ArithmeticAndNowFromTheClock) {
  Date a(100), b(250.5);
  EXPECT_EQ(b.timeIntervalSince(a), 150.5);
  EXPECT_EQ(a.addingTimeInterval(150.5), b);
  EXPECT_LT(a, b);
  EXPECT_LT(Date::distantPast(), Date(-1e10));
  EXPECT_GT(Date::distantFuture(), Date(1e10));
  // From here the current time is fixed, which lets the checks below ask for exact equality.
  veltrin::testing::VirtualClock clock(kAug27);
  EXPECT_EQ(Date::now().timeIntervalSince1970(), kAug27);
  // The interval is the date minus now, so a date a minute ago gives a negative result.
  EXPECT_EQ(Date(kAug27 - 60).timeIntervalSinceNow(), -60);
  clock.advance(30);
  EXPECT_EQ(Date::now().timeIntervalSince1970(), kAug27 + 30);
}

TEST_F(DateFixture, TimeZonesByNameAndOffset) {
  TimeZone paris = zone("Europe/Paris");
  EXPECT_EQ(paris.name(), "Europe/Paris");
  EXPECT_EQ(paris.secondsFromGMT(Date(kMarch3)), 3600);
  EXPECT_EQ(paris.secondsFromGMT(Date(kAug27)), 7200);
  EXPECT_TRUE(paris.isDaylightSavingTime(Date(kAug27)));
  EXPECT_FALSE(paris.isDaylightSavingTime(Date(kMarch3)));
  EXPECT_EQ(zone("America/Los_Angeles").secondsFromGMT(Date(kMarch3)), -8 * 3600);
  EXPECT_EQ(zone("America/Los_Angeles").abbreviation(Date(kMarch3)), "PST");
  EXPECT_EQ(TimeZone::gmt().secondsFromGMT(Date(kAug27)), 0);
  EXPECT_EQ(zone("UTC").secondsFromGMT(Date(kAug27)), 0);
  EXPECT_FALSE(TimeZone::named("Not/AZone"));
  EXPECT_FALSE(TimeZone::named(""));
  auto india = TimeZone::forSecondsFromGMT(19800);
  ASSERT_TRUE(india);
  // 19800 seconds are 5 hours and 30 minutes, which is also how the zone made from an offset gets
  // its name.
  EXPECT_EQ(india->secondsFromGMT(Date(0)), 19800);
  EXPECT_EQ(india->name(), "GMT+05:30");
  // An offset of 19 hours is refused with an empty result and is not clamped.
  EXPECT_FALSE(TimeZone::forSecondsFromGMT(19 * 3600));
  auto names = TimeZone::knownNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Europe/Paris"), names.end());
  // The system zone's name reads back as a zone, as the stored setting relies on.
  EXPECT_TRUE(TimeZone::named(TimeZone::system().name())) << TimeZone::system().name();
}

TEST_F(DateFixture, DefaultZoneIsTheProgramsOwnSetting) {
  const char* tzBefore = std::getenv("TZ");
  // The text is copied because the pointer from getenv need not stay valid if the environment
  // changes. The placeholder makes an unset variable comparable too.
  std::string before = tzBefore ? tzBefore : "<unset>";
  TimeZone::setDefault(zone("Asia/Tokyo"));
  EXPECT_EQ(TimeZone::defaultZone().name(), "Asia/Tokyo");
  const char* tzAfter = std::getenv("TZ");
  EXPECT_EQ(tzAfter ? tzAfter : "<unset>", before);
  TimeZone::resetDefault();
  EXPECT_EQ(TimeZone::defaultZone(), TimeZone::system());
}

TEST_F(DateFixture, FormatsWithPatternSymbolsAndZone) {
  // The pull-to-refresh line: hours unpadded, month and day padded, in the stored zone.
  DateFormatter f;
  f.setAMSymbol("AM");
  f.setPMSymbol("PM");
  f.setDateFormat("MM/dd/yy h:mm a");
  f.setTimeZone(zone("Europe/Paris"));
  // 20:05 GMT is 21:05 in Paris in winter, hence 9:05 PM.
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "03/03/11 9:05 PM");
  f.setPMSymbol("pm");
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "03/03/11 9:05 pm");
  EXPECT_EQ(f.dateFormat(), "MM/dd/yy h:mm a");
  // The pattern, the symbols and the zone must all move along, or the text would differ from the
  // one above.
  DateFormatter moved = std::move(f);
  EXPECT_EQ(moved.stringFromDate(Date(kMarch3)), "03/03/11 9:05 pm");

  DateFormatter http;
  // GMT is quoted and so copied as it stands; the zone has to be set to GMT separately for the
  // hours to agree with it.
  http.setDateFormat("EEE, dd MMM yyyy HH:mm:ss 'GMT'");
  http.setTimeZone(TimeZone::gmt());
  EXPECT_EQ(http.stringFromDate(Date(kAug27)), "Wed, 27 Aug 2008 13:08:45 GMT");
}

TEST_F(DateFixture, UnsetZoneFollowsTheDefaultZone) {
  DateFormatter f;
  f.setDateFormat("HH:mm");
  TimeZone::setDefault(TimeZone::gmt());
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "20:05");
  // The formatter was made and used before this change, so it must look up the default when it
  // formats. Tokyo is nine hours ahead: 20:05 becomes 05:05 on the next day.
  TimeZone::setDefault(zone("Asia/Tokyo"));
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "05:05");
  EXPECT_EQ(f.timeZone().name(), "Asia/Tokyo");
}

TEST_F(DateFixture, StylesFollowTheLocale) {
  DateFormatter f;
  f.setTimeZone(TimeZone::gmt());
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "");  // neither pattern nor style
  f.setDateStyle(DateFormatter::Style::Long);
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "March 3, 2011");
  f.setDateStyle(DateFormatter::Style::Short);
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "3/3/11");
  // A style set through the locale can be read back as the pattern it stands for.
  EXPECT_EQ(f.dateFormat(), "M/d/yy");
  f.setDateStyle(DateFormatter::Style::Full);
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "Thursday, March 3, 2011");
  // Changing the locale keeps the Full style and changes both the words and their order; the two
  // escaped bytes are the UTF-8 form of the umlaut in the German month.
  f.setLocale("de_DE");
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "Donnerstag, 3. M\xC3\xA4rz 2011");
  f.setLocale("en_US");
  f.setDateStyle(DateFormatter::Style::None);
  f.setTimeStyle(DateFormatter::Style::Short);
  // Only the hour and minutes are looked for, so the text around them may vary with the locale
  // data.
  EXPECT_NE(f.stringFromDate(Date(kMarch3)).find("8:05"), std::string::npos);
  EXPECT_NE(f.dateFormat().find("h:mm"), std::string::npos);
  f.setDateFormat("yyyy");  // a pattern replaces the styles
  EXPECT_EQ(f.dateStyle(), DateFormatter::Style::None);
  EXPECT_EQ(f.stringFromDate(Date(kMarch3)), "2011");
}

TEST_F(DateFixture, ReadsDatesBackOrRefuses) {
  DateFormatter created;
  created.setLocale("en_US_POSIX");
  created.setDateFormat("EEE MMM dd HH:mm:ss ZZZ yyyy");
  auto d = created.dateFromString("Wed Aug 27 13:08:45 +0000 2008");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->timeIntervalSince1970(), kAug27);
  auto west = created.dateFromString("Wed Aug 27 13:08:45 -0800 2008");
  ASSERT_TRUE(west);
  // The offset in the text decides the instant: 13:08:45 at eight hours behind GMT is 21:08:45
  // GMT, eight hours later than the first reading.
  EXPECT_EQ(west->timeIntervalSince1970(), kAug27 + 8 * 3600);

  DateFormatter iso;
  iso.setDateFormat("yyyy-MM-dd'T'HH:mm:ss");
  iso.setTimeZone(zone("Europe/Paris"));
  auto local = iso.dateFromString("2008-08-27T15:08:45");
  ASSERT_TRUE(local);
  // This text has no offset, so the formatter's zone applies: 15:08:45 in Paris in summer is
  // 13:08:45 GMT.
  EXPECT_EQ(local->timeIntervalSince1970(), kAug27);
  // The whole text has to match and name a real date. A missing time, a trailing letter, month 13,
  // 30 February and bytes that are not UTF-8 are each refused, with no rolling over into the next
  // month or year.
  for (const char* bad : {"", "garbage", "2008-08-27", "2008-08-27T15:08:45Z", "2008-13-01T00:00:00",
                          "2008-02-30T00:00:00", "\xFF\xFE"})
    EXPECT_FALSE(iso.dateFromString(bad)) << bad;

  // With no pattern set there is nothing to read by, so even a plain year is refused.
  DateFormatter empty;
  EXPECT_FALSE(empty.dateFromString("2008"));
}
