// A status's place is data: the cache keeps and gives it back, and a "location" text names it, the same in
// a decimal-comma locale as in C.
#include "Classes/store/StatusFlags.h"
#include "DBHandlerTestSupport.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace veltrin::testing {
namespace {

// Runs both tests once for each locale that ScopedLocale::people() lists, on top of the database
// fixture.
class PlacesInEveryLocaleTest : public DBHandlerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(PlacesInEveryLocaleTest, TheCacheGivesBackThePlaceItKept) {
  ScopedLocale locale(GetParam());
  // If the locale could not be set, the test would run in another one and prove nothing about this
  // one.
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  Dictionary status = *serviceStatus(7, "here").asDictionary();
  // The first coordinate comes back as lat and the second as longt. They go in as numbers, so a
  // locale-dependent conversion could turn 52.52 into "52,52" on the way.
  status.set("geo", Value(Dictionary{{"coordinates", Array{Value(52.52), Value(-13.405)}}}));
  handler->startTransaction();
  handler->storeTweet("ann", MyStatus(Value(std::move(status))));
  handler->commitTransaction();

  handler->getStoredTweets("ann");
  ASSERT_EQ(delegate.home.size(), 1u);
  EXPECT_EQ(delegate.home[0]->lat().text(), "52.52");
  EXPECT_EQ(delegate.home[0]->longt().text(), "-13.405");
}

TEST_P(PlacesInEveryLocaleTest, ALocationTextNamesThePlaceItHolds) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  // The decimal-comma row has four numbers where two are wanted, so it is no place. In "91.5,1"
  // the latitude lies beyond 90 degrees.
  struct Case {
    const char* location;
    bool place;
  } cases[] = {
      {"\xC3\x9CT: 52.52,13.405", true}, {"iPhone: -33.9,18.4", true}, {"iPhone: 52,52,13,405", false},
      {"iPhone: 91.5,1", false},           {"Paris", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    std::string lat, longt;
    EXPECT_EQ(StatusFlags::positionFromLocationText(c.location, lat, longt), c.place);
  }
  std::string lat, longt;
  // The text is cut at the colon and at the comma, so the space after the colon stays in lat.
  ASSERT_TRUE(StatusFlags::positionFromLocationText("\xC3\x9CT: 52.52,13.405", lat, longt));
  EXPECT_EQ(lat, " 52.52") << "the text stays as sent";
  EXPECT_EQ(longt, "13.405");
}

INSTANTIATE_TEST_SUITE_P(Locales, PlacesInEveryLocaleTest, ::testing::ValuesIn(ScopedLocale::people()),
                         [](const auto& info) { return ScopedLocale::testName(info.param); });

}  // namespace
}  // namespace veltrin::testing
