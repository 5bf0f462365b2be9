// The location button: which fixes are taken, the error fix near 0/0, failures and the 10 s time-out,
// all fed through the platform's location feed and run on the virtual clock.
#include <gtest/gtest.h>

#include "Classes/compose/ComposeView.h"
#include "FakeComposeApp.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LocationManager.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;

// Sets the two inputs the cases turn on, the coordinate and the accuracy radius in metres, and
// leaves the rest of the location at its defaults. A smaller radius means a better fix, and a
// negative one marks the position as invalid.
ui::Location fix(double latitude, double longitude, double accuracy) {
  ui::Location location;
  location.coordinate = {latitude, longitude};
  location.horizontalAccuracy = accuracy;
  return location;
}

class ComposePlaceTest : public ::testing::Test {
 protected:
  std::shared_ptr<ComposeView> open() {
    auto composer = ComposeView::initWithDelegate({});
    composer->view();
    composer->viewWillAppear(false);
    return composer;
  }
  // Moves the virtual clock first, then lets the work that has come due run. The condition does
  // not hold and the limit is 0, so the call returns without waiting. With run(0) no time passes,
  // but events fed with a delay of 0 still arrive.
  void run(double seconds) {
    clock.advance(seconds);
    clock.runUntil([] { return false; }, 0);
  }
  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
};

TEST_F(ComposePlaceTest, TheFirstFixWithin150MetresIsTakenStrictlyBetterThanTheBest) {
  struct Case {
    const char* name;
    std::vector<ui::LocationManager::FeedEvent> fixes;
    std::string lat, longt;  // empty: not tagged
  } cases[] = {
      {"200 then 100", {fix(52.5, 13.4, 200), fix(48.1, 11.6, 100)}, "48.1", "11.6"},
      {"exactly 150", {fix(52.5, 13.4, 150)}, "52.5", "13.4"},
      {"150.1", {fix(52.5, 13.4, 150.1)}, "", ""},
      {"negative accuracy", {fix(52.5, 13.4, -1)}, "", ""},
      {"near 0/0", {fix(0.5, -0.7, 10)}, "", ""},
      {"only one coordinate near 0", {fix(0.5, 12.3, 10)}, "0.5", "12.3"},
      {"unknown error, then a fix", {platform::foundation::Error("kCLErrorDomain", 0, "unknown"), fix(1.25, 2.5, 5)},
       "1.25", "2.5"},
      {"denied", {platform::foundation::Error("kCLErrorDomain", 1, "denied"), fix(1.25, 2.5, 5)}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto composer = open();
    composer->geoTagTweet();
    EXPECT_EQ(app.notice, "Locating");
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    // All events of a case are queued before any is delivered. In the "denied" case the good fix
    // therefore still arrives after the refusal, and the empty coordinates show that it is no
    // longer taken.
    for (const auto& event : c.fixes) ui::LocationManager::deliverAfter(0, event);
    run(0);
    EXPECT_EQ(composer->isGeoTagged(), !c.lat.empty());
    EXPECT_EQ(composer->lat(), c.lat);
    EXPECT_EQ(composer->longt(), c.longt);
    // Passes the whole locating time, so tagged and untagged cases reach the same end: sending is
    // possible again, the notice is down and the location feed has stopped.
    run(ComposeView::kLocatingSeconds);
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    EXPECT_FALSE(app.noticeUp);
    EXPECT_FALSE(composer->locationManager()->isUpdatingLocation());
  }
}

TEST_F(ComposePlaceTest, EqualAccuracyKeepsTheFirstAndATapRemovesThePlace) {
  auto composer = open();
  testing::ScreenWindow shown(composer);
  ASSERT_TRUE(shown.tap(testing::ControlFinder::Query::image("geoTagCompose.png")));
  ui::LocationManager::deliverAfter(0, fix(0.2, 0.3, 50));  // held as best, but an error fix
  ui::LocationManager::deliverAfter(0, fix(52.5, 13.4, 50));  // not strictly better: ignored
  run(0);
  EXPECT_FALSE(composer->isGeoTagged());
  EXPECT_TRUE(composer->locationManager()->isUpdatingLocation());
  // 40 is strictly less than the 50 held as best, so this fix replaces it, and being far from 0/0
  // it tags the tweet.
  ui::LocationManager::deliverAfter(0, fix(52.5, 13.4, 40));
  run(0);
  EXPECT_TRUE(composer->isGeoTagged());
  // The button changes its picture once a place is set, so finding this image also proves the
  // tagged state is on screen.
  ASSERT_TRUE(shown.tap(testing::ControlFinder::Query::image("geoTagCompose2.png")));
  EXPECT_FALSE(composer->isGeoTagged());
  EXPECT_EQ(composer->lat(), "");
  EXPECT_FALSE(composer->locationManager()->isUpdatingLocation());
}

TEST_F(ComposePlaceTest, NoFixWithinTenSecondsLeavesTheTweetUntagged) {
  auto composer = open();
  composer->geoTagTweet();
  run(9.9);
  EXPECT_TRUE(composer->locationManager()->isUpdatingLocation());
  EXPECT_FALSE(composer->sendButton()->isEnabled());
  // 9.9 + 0.1 reaches the 10 s limit exactly, which pins the time-out between the two steps.
  run(0.1);
  EXPECT_FALSE(composer->locationManager()->isUpdatingLocation());
  EXPECT_TRUE(composer->sendButton()->isEnabled());
  EXPECT_FALSE(composer->isGeoTagged());
}

}  // namespace
}  // namespace veltrin::testing
