// The nearby map over scripted fixes and replies: which fixes count, the time-out, pins per author,
// results newest first, searches after the map moves, the "Map" reset and the callout.
#include <gtest/gtest.h>

#include <map>

#include "Classes/detail/SearchResultItem.h"
#include "Classes/search/MyAnnotation.h"
#include "Classes/search/NearByMainViewController.h"
#include "Classes/search/NearbyView.h"
#include "SearchTestSupport.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace veltrin::testing {
namespace {

using platform::ui::Location;
using platform::ui::LocationManager;

Location fixAt(double lat, double lng, double accuracy) {
  Location location;
  location.coordinate = {lat, lng};
  location.horizontalAccuracy = accuracy;
  return location;
}

std::string geoResult(std::uint64_t id, const std::string& author, double lat, double lng) {
  return resultJSON(id, author, "", "\"geo\":{\"coordinates\":[" + std::to_string(lat) + "," + std::to_string(lng) + "]}");
}

class NearbyMapTest : public SearchScreenTest {
 protected:
  void SetUp() override {
    SearchScreenTest::SetUp();
    screen = std::make_shared<NearByMainViewController>();
    screen->view();
  }
  void TearDown() override {
    screen.reset();
    SearchScreenTest::TearDown();
  }
  void deliver(const Location& location) {
    screen->locationManagerDidUpdateToLocation(*screen->locationManager, location, std::nullopt);
  }
  void settle() { ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, 20)); }
  std::vector<std::string> pinAuthors() {
    std::vector<std::string> authors;
    for (const auto& pin : screen->map->annotations())
      if (pin != screen->map->userLocation()) authors.push_back(pin->title());
    return authors;
  }

  ScriptedService service{"/search.json"};
  std::shared_ptr<NearByMainViewController> screen;
};

TEST_F(NearbyMapTest, OnlyAccurateFixesAwayFromTheOriginSearch) {
  screen->viewDidAppear(false);
  EXPECT_TRUE(screen->locationManager->isUpdatingLocation());
  EXPECT_EQ(shell.notices.back(), "Locating...");
  struct FixCase {
    double lat, lng, accuracy;
    bool kept;
  };
  const FixCase ignored[] = {{51.5, -0.1, -1, false}, {51.5, -0.1, 151, false}, {NAN, 1, 10, false}};
  for (const FixCase& c : ignored) deliver(fixAt(c.lat, c.lng, c.accuracy));
  EXPECT_FALSE(screen->bestEffortAtLocation);
  deliver(fixAt(0.5, -0.7, 100));  // both truncate to 0: no position
  // The panel refuses the error while "Locating..." is up; the error's timer closes that one instead.
  ASSERT_FALSE(shell.droppedNotices.empty());
  EXPECT_EQ(shell.droppedNotices.back(), "Location Error");
  EXPECT_EQ(shell.notice, "Locating...");
  EXPECT_TRUE(service.requests.empty());
  deliver(fixAt(1.0, 0.0, 120));  // worse than the held fixAt: ignored
  EXPECT_EQ(screen->bestEffortAtLocation->coordinate.latitude, 0.5);
  deliver(fixAt(1.0, 0.0, 100));  // a tie replaces it, and it counts
  ASSERT_EQ(service.requests.size(), 1u);
  EXPECT_NE(service.requests[0].url.find("geocode=1%2C0,2km&rpp=200"), std::string::npos) << service.requests[0].url;
  EXPECT_FALSE(screen->locationManager->isUpdatingLocation());
  EXPECT_EQ(screen->map->region().center.latitude, 1.0);
  EXPECT_EQ(screen->map->region().span.latitudeDelta, 0.02);
  settle();
  // The time-out does not fire after a good fixAt.
  const int hidden = shell.hidden;
  clock.advance(10);
  EXPECT_EQ(shell.hidden, hidden + 1);  // only the 1.0 s error notice closing
}

TEST_F(NearbyMapTest, WithoutAGoodFixLocatingStopsAfterTenSeconds) {
  screen->viewDidAppear(false);
  deliver(fixAt(51.5, -0.1, 400));
  clock.advance(9.9);
  EXPECT_TRUE(screen->locationManager->isUpdatingLocation());
  clock.advance(0.1);
  EXPECT_FALSE(screen->locationManager->isUpdatingLocation());
  EXPECT_TRUE(service.requests.empty());
  // Exactly 150 m is good enough on a later attempt.
  screen->getLocation();
  deliver(fixAt(51.5, -0.1, 150));
  EXPECT_EQ(service.requests.size(), 1u);
  settle();
}

TEST_F(NearbyMapTest, RepliesAddEachTweetOnceAndOnePinPerAuthor) {
  screen->viewDidAppear(false);
  service.reply("{\"results\":[" + geoResult(5, "ann", 51.50, -0.10) + "," + geoResult(9, "ann", 51.51, -0.11) + "," +
                resultJSON(7, "bob") + "," + geoResult(3, "cid", 95, 1) + "]}");
  deliver(fixAt(51.5, -0.1, 10));
  settle();
  EXPECT_EQ(pinAuthors(), (std::vector<std::string>{"ann"}));
  // The map moves: the next search runs around its new centre once it has finished loading.
  screen->mapViewDidFinishLoadingMap(*screen->map);
  screen->mapViewRegionDidChangeAnimated(*screen->map, true);
  screen->map->setCenterCoordinate({51.6, -0.2}, false);
  service.reply("{\"results\":[" + geoResult(9, "ann", 51.51, -0.11) + "," + geoResult(11, "bob", 51.6, -0.2) + ",null]}");
  screen->mapViewDidFinishLoadingMap(*screen->map);
  ASSERT_EQ(service.requests.size(), 2u);
  EXPECT_NE(service.requests[1].url.find("geocode=51%2E6%2C-0%2E2"), std::string::npos) << service.requests[1].url;
  settle();
  EXPECT_EQ(pinAuthors(), (std::vector<std::string>{"ann", "bob"}));
  std::vector<std::uint64_t> ids;
  for (const auto& tweet : screen->theTweets) ids.push_back(tweet->ID());
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{11, 9, 7, 5, 3}));

  // The callout opens the tweet.
  auto pin = screen->map->annotations().back();
  auto view = screen->mapViewViewForAnnotation(*screen->map, pin);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->reuseIdentifier(), "zenpin");
  EXPECT_TRUE(view->canShowCallout());
  screen->mapViewAnnotationViewCalloutAccessoryControlTapped(*screen->map, *view, *view);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0]->screenname(), pin->title());

  // "Map" empties everything and locates afresh.
  screen->switchMapList(0);
  EXPECT_TRUE(screen->theTweets.empty());
  EXPECT_TRUE(pinAuthors().empty());
  EXPECT_TRUE(screen->locationManager->isUpdatingLocation());
  clock.advance(10);
}

TEST_F(NearbyMapTest, ErrorsKeepWhatIsShown) {
  screen->viewDidAppear(false);
  service.reply("{\"results\":[" + geoResult(5, "ann", 51.5, -0.1) + "]}");
  deliver(fixAt(51.5, -0.1, 10));
  settle();
  service.reply("{\"error\":\"slow down\"}", 400);
  screen->doSearchWithLocation("51.5,-0.1");
  settle();
  EXPECT_EQ(shell.notices.back(), "slow down");
  EXPECT_EQ(pinAuthors(), (std::vector<std::string>{"ann"}));
  EXPECT_EQ(NearByMainViewController::getPostedTime("Tue, 02 Feb 2010 09:59:59 +0000"), "1 sec");
  EXPECT_EQ(NearByMainViewController::getPostedTime("Tue, 02 Feb 2010 08:00:00 +0000"), "2 hrs");
  NearbyView placeholder;
  platform::ui::TableView table;
  EXPECT_EQ(placeholder.numberOfRows(table, 0), 10);
}

// A person's locale changes nothing of what the replies say: the coordinates and the "ÜT:" place of a
// result pin it in a decimal-comma locale as in C.
class NearbyMapLocaleTest : public NearbyMapTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(NearbyMapLocaleTest, RepliesPinTheirPlacesInEveryLocale) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  screen->viewDidAppear(false);
  service.reply("{\"results\":[" + resultJSON(5, "ann", "", "\"geo\":{\"coordinates\":[51.52,-0.11]}") + "," +
                resultJSON(9, "bob", "", "\"location\":\"\xC3\x9CT: 51.53,-0.12\"") + "]}");
  deliver(fixAt(51.5, -0.1, 10));
  ASSERT_EQ(service.requests.size(), 1u);
  EXPECT_NE(service.requests[0].url.find("geocode=51%2E5%2C-0%2E1,2km"), std::string::npos) << service.requests[0].url;
  settle();
  std::map<std::string, std::pair<double, double>> pins;
  for (const auto& pin : screen->map->annotations())
    if (pin != screen->map->userLocation()) pins[pin->title()] = {pin->coordinate().latitude, pin->coordinate().longitude};
  EXPECT_EQ(pins, (std::map<std::string, std::pair<double, double>>{{"ann", {51.52, -0.11}}, {"bob", {51.53, -0.12}}}));
}

INSTANTIATE_TEST_SUITE_P(Locales, NearbyMapLocaleTest, ::testing::ValuesIn(ScopedLocale::people()),
                         [](const auto& info) { return ScopedLocale::testName(info.param); });

}  // namespace
}  // namespace veltrin::testing
