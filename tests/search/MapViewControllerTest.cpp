// The place map: the geocoder's address text, the pin and region, the failures that pin nothing, the
// "Maps" address and the request cancelled when the screen goes.
#include <gtest/gtest.h>

#include "Classes/search/MapViewController.h"
#include "Classes/search/POIView.h"
#include "SearchTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace veltrin::testing {
namespace {

// Runs the place map against a scripted geocoder. The place text is cut down to an address, the
// address is requested when the screen appears, and the first result of the reply becomes the
// single pin and the centre of the "Maps" link. Replies are queued before the step that sends the
// request. The tests then look at the same map for what a bad answer, a newer request or leaving
// the screen does to the pin already there.
TEST(MapAddress, PlaceTextsBecomeGeocoderAddresses) {
  // The text up to and including the first colon is dropped and the rest kept as it is: "a:b:c"
  // gives "b:c", and "iPhone: 48.85,2.35" keeps its leading space.
  const std::pair<const char*, const char*> cases[] = {
      {"Paris, France", "Paris, France"}, {"iPhone: 48.85,2.35", " 48.85,2.35"}, {"a:b:c", "b:c"},
      {"48.8566,2.3522", "48.8566,2.3522"}, {"ÜT: 12.5,-3.25", " 12.5,-3.25"}, {"A+B Street", "A+B Street"}, {"", ""},
  };
  for (const auto& [place, address] : cases) EXPECT_EQ(MapViewController::preparedAddress(place), address) << place;
}

class MapViewControllerTest : public SearchScreenTest {
 protected:
  // Stands in for the navigation controller by calling both appearance hooks in their usual order,
  // then settles, so pins can be read straight afterwards. Queue the reply before calling it.
  void appear() {
    map->viewWillAppear(false);
    map->viewDidAppear(false);
    settleOn(map);
  }
  std::shared_ptr<MapViewController> map = std::make_shared<MapViewController>();
  ScriptedService geocoder{"/maps/api/geocode/json"};
};

// Takes the coordinates as text so that they enter the JSON unchanged in every locale. The second
// result at 1,1 is a decoy: a pin there would mean the first result was not the one used.
std::string geocoded(const std::string& lat, const std::string& lng) {
  return R"({"status":"OK","results":[{"geometry":{"location":{"lat":)" + lat + R"(,"lng":)" + lng +
         R"(}}},{"geometry":{"location":{"lat":1,"lng":1}}}]})";
}

TEST_F(MapViewControllerTest, EachAppearancePinsThePlaceAgain) {
  map->theLocation = "iPhone: 48.85,2.35";
  map->view();
  EXPECT_EQ(map->title(), "Location");
  geocoder.reply(geocoded("48.85", "2.35"));
  appear();
  EXPECT_EQ(shell.notices.back(), "Locating...");
  // The space left after the colon is sent as %20, and points and commas are escaped too, so "
  // 48.85,2.35" becomes "%2048%2E85%2C2%2E35".
  EXPECT_NE(geocoder.requests.at(0).url.find("address=%2048%2E85%2C2%2E35&sensor=true"), std::string::npos);
  ASSERT_EQ(map->myMapView->annotations().size(), 1u);
  EXPECT_EQ(map->myMapView->annotations()[0]->coordinate().latitude, 48.85);
  EXPECT_EQ(map->myMapView->region().span.latitudeDelta, 0.02);
  EXPECT_TRUE(map->myMapView->showsUserLocation());
  auto view = map->mapViewViewForAnnotation(*map->myMapView, map->myMapView->annotations()[0]);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->reuseIdentifier(), "mypin");
  // The user's own position gets no pin view from the delegate.
  EXPECT_FALSE(map->mapViewViewForAnnotation(*map->myMapView, map->myMapView->userLocation()));

  geocoder.reply(geocoded("-33.9", "18.4"));
  appear();
  // Still one pin: the second appearance replaces the first pin instead of adding to it.
  ASSERT_EQ(map->myMapView->annotations().size(), 1u);
  EXPECT_EQ(map->myMapView->annotations()[0]->coordinate().latitude, -33.9);

  map->navigationControllerWillShow();
  map->openMaps();
  const auto& opened = platform::ui::Application::shared().openedURLs();
  ASSERT_FALSE(opened.empty());
  // The pin keeps -33.9 as a double, but the link shows the nearest float, about -33.9000015,
  // which prints with six decimals as -33.900002. 18.4 survives the same rounding as 18.400000.
  EXPECT_NE(opened.back().find("/maps?q=-33.900002,18.400000"), std::string::npos) << opened.back();
}

// The geocoder's answer and the "Maps" address are data: the same in a decimal-comma locale as in C.
class MapViewControllerLocaleTest : public MapViewControllerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MapViewControllerLocaleTest, ThePinAndTheMapsAddressReadAsInC) {
  // Set before the view loads, so that building the request, parsing the reply and writing the
  // link all run under the locale.
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  map->theLocation = "iPhone: 52.52,13.405";
  map->view();
  geocoder.reply(geocoded("52.52", "13.405"));
  appear();
  ASSERT_FALSE(geocoder.requests.empty());
  EXPECT_NE(geocoder.requests.at(0).url.find("address=%2052%2E52%2C13%2E405&"), std::string::npos)
      << geocoder.requests.at(0).url;
  ASSERT_EQ(map->myMapView->annotations().size(), 1u);
  // A locale-aware parse would stop at the point and give 52 under a decimal comma.
  EXPECT_EQ(map->myMapView->annotations()[0]->coordinate().latitude, 52.52);
  EXPECT_EQ(map->myMapView->annotations()[0]->coordinate().longitude, 13.405);

  map->navigationControllerWillShow();
  auto maps = map->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(maps);
  ASSERT_EQ(maps->title(), "Maps");
  ASSERT_TRUE(platform::ui::TestDriver::tap(*maps));
  const auto& opened = platform::ui::Application::shared().openedURLs();
  ASSERT_FALSE(opened.empty());
  // With a decimal comma the latitude would read "52,520000", and the comma between the two
  // numbers would no longer separate them.
  EXPECT_NE(opened.back().find("/maps?q=52.520000,13.405000"), std::string::npos) << opened.back();
}

INSTANTIATE_TEST_SUITE_P(Locales, MapViewControllerLocaleTest, ::testing::ValuesIn(ScopedLocale::people()),
                         [](const auto& info) { return ScopedLocale::testName(info.param); });

TEST_F(MapViewControllerTest, UnusableAnswersPinNothing) {
  map->theLocation = "somewhere";
  map->view();
  // A good answer first puts a pin at latitude 10, which every unusable answer below must leave
  // alone.
  geocoder.reply(geocoded("10", "20"));
  appear();
  // In order: a status other than OK, no results, a latitude of exactly 0, a latitude given as a
  // string, one beyond 90 degrees, a null geometry, and an array where an object is expected. The
  // third shows that a zero latitude is refused even when the longitude is usable.
  const char* answers[] = {
      R"({"status":"ZERO_RESULTS","results":[]})",
      R"({"status":"OK","results":[]})",
      R"({"status":"OK","results":[{"geometry":{"location":{"lat":0,"lng":12.5}}}]})",
      R"({"status":"OK","results":[{"geometry":{"location":{"lat":"48.85","lng":2.35}}}]})",
      R"({"status":"OK","results":[{"geometry":{"location":{"lat":95,"lng":2.35}}}]})",
      R"({"status":"OK","results":[{"geometry":null}]})",
      R"([1,2])",
  };
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    geocoder.reply(answer);
    appear();
    ASSERT_EQ(map->myMapView->annotations().size(), 1u);  // the earlier pin stays
    EXPECT_EQ(map->myMapView->annotations()[0]->coordinate().latitude, 10);
  }
  geocoder.reply("{}", 500);
  appear();
  EXPECT_EQ(map->myMapView->annotations().size(), 1u);
}

TEST_F(MapViewControllerTest, ALaterRequestOrLeavingCancelsTheOneInFlight) {
  map->theLocation = "first";
  map->view();
  map->viewWillAppear(false);
  geocoder.reply(geocoded("1", "1"));
  geocoder.reply(geocoded("2", "2"));
  // No time passes between the two calls, so the first request is still open when the second
  // replaces it. Only the second reply, latitude 2, may pin.
  map->getAddress("first");
  map->getAddress("second");
  settleOn(map);
  ASSERT_EQ(map->myMapView->annotations().size(), 1u);
  EXPECT_EQ(map->myMapView->annotations()[0]->coordinate().latitude, 2);

  geocoder.reply(geocoded("3", "3"));
  map->getAddress("third");
  // The third request has not been settled yet. Leaving drops the client and stops showing the
  // user's position, while the pin from the second answer stays.
  map->viewWillDisappear(false);
  EXPECT_FALSE(map->twitterClient);
  EXPECT_FALSE(map->myMapView->showsUserLocation());
  EXPECT_EQ(map->myMapView->annotations()[0]->coordinate().latitude, 2);
}

TEST_F(MapViewControllerTest, RotationFollowsTheSetting) {
  EXPECT_TRUE(map->shouldAutorotateToInterfaceOrientation(3));
  // The shell keeps a two-valued orientation: 4 is stored as 1, and 2 as 0.
  map->willAnimateRotationToInterfaceOrientation(4, 0.3);
  EXPECT_EQ(shell.orientation, 1);
  map->willAnimateRotationToInterfaceOrientation(2, 0.3);
  EXPECT_EQ(shell.orientation, 0);
  auto pin = POIView::create(nullptr);
  ASSERT_TRUE(pin);
  EXPECT_TRUE(pin->canShowCallout());
  EXPECT_EQ(pin->reuseIdentifier(), "mypin");
}

}  // namespace
}  // namespace veltrin::testing
