#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TestDriver.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

// A pull-to-refresh screen in miniature: past −90 on release it shows its header by an inset of 85.
struct PullScreen : ScrollViewDelegate {
  std::vector<std::string> events;
  void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("begin"); }
  void scrollViewDidEndDragging(ScrollView& view, bool decelerate) override {
    events.push_back(decelerate ? "end decelerating" : "end");
    if (view.contentOffset().y <= -90) view.setContentInset({85, 0, 0, 0});
  }
  void scrollViewDidEndDecelerating(ScrollView& view) override {
    events.push_back("rest " + std::to_string(int(view.contentOffset().y)));
  }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("animation"); }
};

class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_->setContentSize({320, 1000});
    view_->setDelegate(screen_);
  }
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<ScrollView> view_ = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
  std::shared_ptr<PullScreen> screen_ = std::make_shared<PullScreen>();
};

TEST_F(ScrollViewTest, DragWithoutGlideEndsAtOnce) {
  TestDriver::drag(*view_, {0, 300});
  EXPECT_EQ(view_->contentOffset().y, 300);
  EXPECT_FALSE(view_->isDragging());
  EXPECT_FALSE(view_->isDecelerating());
  EXPECT_EQ(screen_->events, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(ScrollViewTest, GlideEndsAfterItsTimeAtTheRestingOffset) {
  TestDriver::drag(*view_, {0, 300}, true, Point{0, 900});
  EXPECT_TRUE(view_->isDecelerating());
  clock_.advance(ScrollView::kDecelerationDuration);
  EXPECT_FALSE(view_->isDecelerating());
  EXPECT_EQ(screen_->events, (std::vector<std::string>{"begin", "end decelerating", "rest 600"}));  // clamped to the end
}

TEST_F(ScrollViewTest, PullBeyondTheTopBouncesBackToTheInset) {
  TestDriver::drag(*view_, {0, -95});
  EXPECT_EQ(view_->contentOffset().y, -95);
  clock_.advance(1);
  EXPECT_EQ(screen_->events, (std::vector<std::string>{"begin", "end decelerating", "rest -85"}));
}

TEST_F(ScrollViewTest, AnimatedOffsetReportsTheEndOfTheAnimation) {
  view_->setContentOffset({0, 100}, true);
  EXPECT_EQ(view_->contentOffset().y, 100);
  EXPECT_TRUE(screen_->events.empty());
  clock_.advance(ScrollView::kAnimationDuration);
  EXPECT_EQ(screen_->events, std::vector<std::string>{"animation"});
  view_->setContentOffset({0, 100}, true);  // no move, no animation
  clock_.advance(1);
  EXPECT_EQ(screen_->events.size(), 1u);
}

// Whatever interrupts a glide, it ends cleanly: an animated scroll or a scroll to the top ends it where it
// stands and says so (no "decelerating" left behind, no later end that moves the content back); a jump
// without animation (to a row, to the list's end) ends it and rests exactly where asked, even on the
// offset already shown; an offset assigned directly (content laid out anew) carries the glide along, so it
// still stands when the glide ends; a finger stops it, and so does a press that catches it.
TEST_F(ScrollViewTest, AGlideEndsCleanlyWhateverInterruptsIt) {
  struct Case {
    const char* name;
    std::function<void(ScrollView&)> interrupt;
    std::vector<std::string> eventsAfter;  // what the screen hears from the interruption on
    bool stillGliding;
    double restsAt;
  };
  const std::vector<Case> cases = {
      {"an animated scroll", [](ScrollView& v) { v.setContentOffset({0, 100}, true); },
       {"rest 300", "animation"}, false, 100},
      {"a scroll to the top", [](ScrollView& v) { v.scrollToTop(); }, {"rest 300"}, false, 0},
      {"a jump without animation", [](ScrollView& v) { v.setContentOffset({0, 350}, false); },
       {"rest 350"}, false, 350},
      {"a jump to where it stands", [](ScrollView& v) { v.setContentOffset(v.contentOffset(), false); },
       {"rest 300"}, false, 300},
      {"an offset assigned directly", [](ScrollView& v) { v.setContentOffset({0, 350}); }, {"rest 550"}, true, 550},
      {"a finger", [](ScrollView& v) { v.beginDragging(); }, {"begin"}, false, 300},
      {"a press that catches it", [](ScrollView& v) { v.stopDeceleration(); }, {"rest 300"}, false, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view_->setContentOffset({0, 0});
    TestDriver::drag(*view_, {0, 300}, true, Point{0, 500});
    screen_->events.clear();
    clock_.advance(ScrollView::kDecelerationDuration / 2);
    c.interrupt(*view_);
    EXPECT_EQ(view_->isDecelerating(), c.stillGliding);
    clock_.advance(ScrollView::kDecelerationDuration + ScrollView::kAnimationDuration);
    EXPECT_FALSE(view_->isDecelerating());
    EXPECT_EQ(screen_->events, c.eventsAfter);
    EXPECT_EQ(view_->contentOffset().y, c.restsAt);
    if (view_->isDragging()) view_->endDragging(false);
  }
}

// The display moves a glide frame by frame; an offset set from outside halfway moves the rest of the way
// with it, and the next frame does not pull the content back.
TEST_F(ScrollViewTest, FramesOfAGlideFollowAnOffsetSetDuringIt) {
  TestDriver::drag(*view_, {0, 100}, true, Point{0, 300});
  view_->advanceDeceleration(0.5);
  EXPECT_EQ(view_->contentOffset().y, 200);
  view_->setContentOffset({0, 240});  // 40 points of new rows above
  view_->advanceDeceleration(0.75);
  EXPECT_EQ(view_->contentOffset().y, 290);
  clock_.advance(ScrollView::kDecelerationDuration);
  EXPECT_EQ(view_->contentOffset().y, 340);
  EXPECT_EQ(screen_->events.back(), "rest 340");
  view_->advanceDeceleration(1);  // no glide: nothing moves
  EXPECT_EQ(view_->contentOffset().y, 340);
}

// Content at rest when the finger lifts (a wheel that stopped) ends its scroll at once, as a glide over
// nothing: the screen hears the end of the glide then and there, and nothing is left pending.
TEST_F(ScrollViewTest, LiftingFromContentAtRestEndsTheGlideAtOnce) {
  view_->beginDragging();
  view_->dragTo({0, 600});
  view_->endDraggingAtRest();
  EXPECT_FALSE(view_->isDragging());
  EXPECT_FALSE(view_->isDecelerating());
  EXPECT_EQ(screen_->events, (std::vector<std::string>{"begin", "end decelerating", "rest 600"}));
  clock_.advance(1);
  EXPECT_EQ(screen_->events.size(), 3u);
  EXPECT_EQ(view_->contentOffset().y, 600);
  view_->endDraggingAtRest();  // no drag under way: nothing
  EXPECT_EQ(screen_->events.size(), 3u);
}

// A viewer that sets its scale again when a zoom ends (as the photo viewer does to redraw sharp): a zoom
// made while an animated one runs stands, and the older zoom's end is never told with its stale scale.
struct ZoomingScreen : ScrollViewDelegate {
  std::shared_ptr<View> image = std::make_shared<View>(Rect(0, 0, 320, 400));
  std::vector<double> ends;
  std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return image; }
  void scrollViewDidEndZooming(ScrollView& view, View*, double scale) override {
    ends.push_back(scale);
    if (std::abs(view.zoomScale() - scale) > 1e-9) view.setZoomScale(scale, false);
  }
};

TEST_F(ScrollViewTest, AZoomMadeDuringAnAnimatedZoomStands) {
  auto screen = std::make_shared<ZoomingScreen>();
  view_->addSubview(screen->image);
  view_->setDelegate(screen);
  view_->setMinimumZoomScale(1);
  view_->setMaximumZoomScale(4);
  view_->setZoomScale(2, true);
  clock_.advance(ScrollView::kAnimationDuration / 2);
  view_->setZoomScale(3, false);
  clock_.advance(ScrollView::kAnimationDuration * 2);
  EXPECT_DOUBLE_EQ(view_->zoomScale(), 3);
  EXPECT_FALSE(view_->isZooming());
  EXPECT_EQ(screen->ends, std::vector<double>{3});
}

}  // namespace
}  // namespace platform::ui
