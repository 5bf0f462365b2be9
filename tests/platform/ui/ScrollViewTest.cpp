#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform::ui
