/*
 * Checks when a map view tells its delegate about region changes and annotation views, and how it
 * hands out and reuses those views. The recorder serves as the delegate and writes a line for each
 * callback it implements; `take` hands over the lines gathered so far and empties the list. Some
 * callbacks run inside the call that causes them, while others wait for a later turn, which the
 * tests bring on with `clock_.advance(0)`. The order of the lines is therefore part of what is
 * checked.
 */
#include "platform/ui/MapView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/PinAnnotationView.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

struct Place : Annotation {
  Coordinate where;
  std::string name;
  Place(Coordinate c, std::string n) : where(c), name(std::move(n)) {}
  Coordinate coordinate() const override { return where; }
  std::string title() const override { return name; }
};

struct MapRecorder : MapViewDelegate {
  std::vector<std::string> events;
  std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView& map, const std::shared_ptr<Annotation>& a) override {
    if (a == map.userLocation()) return nullptr;  // the map's own marker
    auto view = map.dequeueReusableAnnotationViewWithIdentifier("zenpin");
    events.push_back(std::string(view ? "reuse " : "new ") + a->title());
    // A dequeued view still belongs to its former annotation and has to be bound to the new one; a
    // fresh view gets its annotation in the constructor.
    if (view) {
      view->setAnnotation(a);
    } else {
      view = std::make_shared<AnnotationView>(a, "zenpin");
    }
    view->setCanShowCallout(true);
    view->setRightCalloutAccessoryView(std::make_shared<View>(Rect(0, 0, 29, 31)));
    return view;
  }
  void mapViewRegionWillChangeAnimated(MapView&, bool animated) override {
    events.push_back(std::string("willChange") + (animated ? " animated" : ""));
  }
  void mapViewRegionDidChangeAnimated(MapView&, bool animated) override {
    events.push_back(std::string("didChange") + (animated ? " animated" : ""));
  }
  void mapViewDidFinishLoadingMap(MapView&) override { events.push_back("finishLoading"); }
  void mapViewDidAddAnnotationViews(MapView&, const std::vector<std::shared_ptr<AnnotationView>>& views) override {
    events.push_back("added " + std::to_string(views.size()));
  }
  void mapViewAnnotationViewCalloutAccessoryControlTapped(MapView&, AnnotationView& view, View&) override {
    events.push_back("callout " + view.annotation()->title());
  }
};

class MapViewTest : public ::testing::Test {
 protected:
  void SetUp() override { map_->setDelegate(delegate_); }
  // Copies the events before clearing them, so an expectation covers just what happened since the
  // previous call.
  std::vector<std::string> take() {
    auto events = delegate_->events;
    delegate_->events.clear();
    return events;
  }
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<MapView> map_ = std::make_shared<MapView>(Rect(0, 0, 400, 400));
  std::shared_ptr<MapRecorder> delegate_ = std::make_shared<MapRecorder>();
};

TEST_F(MapViewTest, RegionChangesEndOnALaterTurnAndTheLastOneWins) {
  map_->setRegion({{48.2, 16.37}, {0.02, 0.02}}, true);
  map_->setRegion({{48.3, 16.40}, {0.02, 0.02}}, true);
  EXPECT_EQ(take(), (std::vector<std::string>{"willChange animated", "willChange animated"}));
  clock_.advance(0);
  // Two changes were announced, but the turn ends them with a single didChange, and the region is
  // that of the second call.
  EXPECT_EQ(take(), (std::vector<std::string>{"didChange animated", "finishLoading"}));
  EXPECT_EQ(map_->centerCoordinate(), (Coordinate{48.3, 16.40}));
  EXPECT_EQ(map_->region().span, (CoordinateSpan{0.02, 0.02}));

  // Nonsense regions are ignored.
  map_->setRegion({{91, 0}, {1, 1}}, false);
  // The refused values are a latitude of 91, beyond the pole, a negative span and a centre that is
  // not a number. No willChange is sent for them.
  map_->setRegion({{0, 0}, {-1, 1}}, false);
  map_->setCenterCoordinate({std::nan(""), 0}, false);
  EXPECT_TRUE(take().empty());
  // A move by the user is announced like one from code, without the animated mark.
  map_->userMoveRegion({{10, 10}, {1, 1}});
  clock_.advance(0);
  EXPECT_EQ(take(), (std::vector<std::string>{"willChange", "didChange", "finishLoading"}));
}

TEST_F(MapViewTest, AnnotationViewsAreAskedForReusedAndTold) {
  map_->setRegion({{0, 0}, {2, 2}}, false);
  map_->setShowsUserLocation(true);
  auto a = std::make_shared<Place>(Coordinate{0.5, -0.5}, "alice");
  auto b = std::make_shared<Place>(Coordinate{0, 0}, "bob");
  // Alice is listed twice but is asked for and counted once.
  map_->addAnnotations({a, b, a});
  clock_.advance(0);
  // Views are requested while the annotations are being added, before the turn ends. The two
  // additions are then reported apart: one view for the user's location, two for alice and bob.
  EXPECT_EQ(take(), (std::vector<std::string>{"willChange", "new alice", "new bob", "didChange", "finishLoading", "added 1",
                                              "added 2"}));
  // Alice, bob and the user's location, which counts as an annotation while it is shown.
  EXPECT_EQ(map_->annotations().size(), 3u);
  // The delegate returned null for this annotation, so the map supplied a view of its own.
  EXPECT_EQ(map_->viewForAnnotation(map_->userLocation().get())->reuseIdentifier(), "UserLocation");
  // Two degrees across 400 points make 200 points a degree. Half a degree west of the centre gives
  // x = 200 - 100, and half a degree north gives y = 200 - 100, since y grows downwards.
  EXPECT_EQ(map_->viewForAnnotation(a.get())->center(), (Point{100, 100}));

  auto aliceView = map_->viewForAnnotation(a.get());
  EXPECT_TRUE(ControllerTestDriver::tapCalloutAccessory(*map_, a));
  EXPECT_EQ(take(), (std::vector<std::string>{"callout alice"}));
  // Tapping the accessory left alice selected, which gives the removal below a selection to clear.
  EXPECT_EQ(map_->selectedAnnotations().size(), 1u);

  map_->removeAnnotations({a});
  EXPECT_EQ(aliceView->superview(), nullptr);
  EXPECT_TRUE(map_->selectedAnnotations().empty());
  auto carol = std::make_shared<Place>(Coordinate{1, 1}, "carol");
  map_->addAnnotation(carol);
  // Removing alice put her view up for reuse, so carol receives the same object, bound to her.
  EXPECT_EQ(take(), (std::vector<std::string>{"reuse carol"}));
  EXPECT_EQ(map_->viewForAnnotation(carol.get()), aliceView);
  EXPECT_EQ(aliceView->annotation(), carol);

  // Views removed before the turn ends are not reported as added.
  auto dave = std::make_shared<Place>(Coordinate{1, 1}, "dave");
  map_->addAnnotation(dave);
  map_->removeAnnotation(dave);
  clock_.advance(0);
  // The one view reported is carol's; dave's was requested but gone before the turn ended.
  EXPECT_EQ(take(), (std::vector<std::string>{"new dave", "added 1"}));

  map_->setShowsUserLocation(false);
  // Bob and carol remain, as hiding the user's location takes its annotation away.
  EXPECT_EQ(map_->annotations().size(), 2u);
  EXPECT_FALSE(ControllerTestDriver::tapCalloutAccessory(*map_, dave));
}

}  // namespace
}  // namespace platform::ui
