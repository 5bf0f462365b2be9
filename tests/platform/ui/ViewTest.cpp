/*
 * Checks the view tree on its own: resizing by mask, animations, layer transitions, hit testing
 * and transforms. Property changes take effect straight away, while completion callbacks wait
 * until the test moves the virtual clock. The layout tests build a small tree, resize its
 * outermost view and compare the frames further down.
 */
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AnimationLog.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are reached through static calls, so leftovers from one test would reach the next and
    // upset the checks for exactly one log entry.
    AnimationLog::clear();
    View::resetAnimationState();
  }
  veltrin::testing::VirtualClock clock_;
};

TEST_F(ViewTest, NestedViewsFollowTheirMasksWhenTheWindowTurns) {
  // A screen's layout for portrait, turned to landscape: the root fills its parent, a toolbar keeps its
  // height at the bottom, a centred badge keeps its size, and a child of the toolbar keeps its right edge.
  auto root = std::make_shared<View>(Rect(0, 0, 768, 1024));
  root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  auto container = std::make_shared<View>(Rect(0, 0, 768, 1024));
  container->addSubview(root);

  auto toolbar = std::make_shared<View>(Rect(0, 980, 768, 44));
  toolbar->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
  root->addSubview(toolbar);
  auto button = std::make_shared<View>(Rect(700, 7, 60, 30));
  button->setAutoresizingMask(View::FlexibleLeftMargin);
  toolbar->addSubview(button);
  auto badge = std::make_shared<View>(Rect(334, 462, 100, 100));
  badge->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin | View::FlexibleTopMargin |
                             View::FlexibleBottomMargin);
  root->addSubview(badge);
  auto fixed = std::make_shared<View>(Rect(10, 10, 50, 50));
  root->addSubview(fixed);

  // Width grows by 256 and height shrinks by 256. The toolbar's top margin absorbs the height
  // change (980 - 256 = 724). The button then follows the toolbar's new width through its left
  // margin: 700 + 256 = 956.
  container->setFrame(Rect(0, 0, 1024, 768));

  EXPECT_EQ(root->frame(), Rect(0, 0, 1024, 768));
  EXPECT_EQ(toolbar->frame(), Rect(0, 724, 1024, 44));
  EXPECT_EQ(button->frame(), Rect(956, 7, 60, 30));
  // Opposite flexible margins start out equal and split the change: 334 + 128 = 462 across, 462 -
  // 128 = 334 down.
  EXPECT_EQ(badge->frame(), Rect(462, 334, 100, 100));
  EXPECT_EQ(fixed->frame(), Rect(10, 10, 50, 50));
  EXPECT_TRUE(root->needsLayout());

  // And back: the same frames as before.
  container->setFrame(Rect(0, 0, 768, 1024));
  EXPECT_EQ(toolbar->frame(), Rect(0, 980, 768, 44));
  EXPECT_EQ(button->frame(), Rect(700, 7, 60, 30));
  EXPECT_EQ(badge->frame(), Rect(334, 462, 100, 100));
}

TEST_F(ViewTest, FlexibleWidthAndMarginShareTheChangeByTheirSizes) {
  auto parent = std::make_shared<View>(Rect(0, 0, 400, 100));
  auto child = std::make_shared<View>(Rect(100, 0, 300, 100));
  child->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleWidth);
  parent->addSubview(child);
  // The left margin of 100 and the width of 300 share the growth of 400 one to three: 100 + 100 =
  // 200 and 300 + 300 = 600.
  parent->setFrame(Rect(0, 0, 800, 100));
  EXPECT_EQ(child->frame(), Rect(200, 0, 600, 100));

  // No autoresizing of subviews when the parent says so.
  parent->setAutoresizesSubviews(false);
  parent->setFrame(Rect(0, 0, 400, 100));
  EXPECT_EQ(child->frame(), Rect(200, 0, 600, 100));
}

TEST_F(ViewTest, AnimationAppliesAtOnceAndCompletesAfterItsDuration) {
  auto view = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::vector<std::string> stopped;
  View::beginAnimations("slide");
  View::setAnimationDuration(0.3);
  View::setAnimationDelay(0.1);
  View::setAnimationCurve(View::AnimationCurve::EaseIn);
  View::setAnimationDidStop([&](const std::string& name, bool finished) {
    if (finished) stopped.push_back(name);
  });
  view->setFrame(Rect(50, 0, 100, 100));
  view->setAlpha(0);
  View::commitAnimations();

  EXPECT_EQ(view->frame(), Rect(50, 0, 100, 100));
  EXPECT_EQ(view->alpha(), 0);
  // Completion is due after delay plus duration, 0.1 + 0.3 = 0.4, so 0.39 is just too early and
  // the next 0.01 reaches it.
  clock_.advance(0.39);
  EXPECT_TRUE(stopped.empty());
  clock_.advance(0.01);
  EXPECT_EQ(stopped, std::vector<std::string>{"slide"});

  // The frame and alpha changes share one begin/commit block and so give one entry.
  ASSERT_EQ(AnimationLog::entries().size(), 1u);
  EXPECT_EQ(AnimationLog::entries()[0].duration, 0.3);
  EXPECT_EQ(AnimationLog::entries()[0].delay, 0.1);
  EXPECT_EQ(AnimationLog::entries()[0].curve, int(View::AnimationCurve::EaseIn));
}

TEST_F(ViewTest, BlockAnimationCompletionWaitsForTheClock) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  bool done = false;
  // The first block has run by the time animate returns. The flag turns true only if the
  // completion runs and reports a finished animation.
  View::animate(0.5, [&] { view->setHidden(true); }, [&](bool finished) { done = finished; });
  EXPECT_TRUE(view->isHidden());
  EXPECT_FALSE(done);
  clock_.advance(0.5);
  EXPECT_TRUE(done);
}

TEST_F(ViewTest, LayerTransitionStaysForItsDurationAndIsRecorded) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  bool stopped = false;
  auto transition = LayerAnimation::transition(LayerAnimation::kTypeReveal, 0.2, LayerAnimation::kTimingEaseIn);
  transition.didStop = [&](bool finished) { stopped = finished; };
  view->layer().addAnimation(transition, "reveal");
  ASSERT_NE(view->layer().animationForKey("reveal"), nullptr);
  // Reaching the duration exactly is enough to run didStop and drop the animation from its key.
  clock_.advance(0.2);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(view->layer().animationForKey("reveal"), nullptr);
  ASSERT_EQ(AnimationLog::entries().size(), 1u);
  EXPECT_EQ(AnimationLog::entries()[0].type, "reveal");
  EXPECT_EQ(AnimationLog::entries()[0].timing, "easeIn");
}

TEST_F(ViewTest, TagsSubviewOrderAndHitTesting) {
  auto window = std::make_shared<Window>();
  auto a = std::make_shared<View>(Rect(0, 0, 200, 200));
  auto b = std::make_shared<View>(Rect(100, 100, 200, 200));
  auto inner = std::make_shared<View>(Rect(10, 10, 20, 20));
  inner->setTag(7);
  window->addSubview(a);
  window->addSubview(b);
  b->addSubview(inner);

  EXPECT_EQ(window->viewWithTag(7), inner);
  EXPECT_EQ(inner->window(), window.get());
  // Offsets add up through the parents, 10 + 100 on each axis. The parentheses around the Point
  // keep the macro from splitting its arguments at the comma.
  EXPECT_EQ(inner->convertPointToWindow({0, 0}), (Point{110, 110}));
  EXPECT_EQ(window->hitTest({150, 150}, nullptr), b.get());  // b is in front of a
  window->bringSubviewToFront(a.get());
  EXPECT_EQ(window->hitTest({150, 150}, nullptr), a.get());
  a->setHidden(true);
  // The hidden view is passed over although it is in front. The point is (15, 15) in b, which
  // falls inside inner, and the deepest view wins.
  EXPECT_EQ(window->hitTest({115, 115}, nullptr), inner.get());

  // Removing b detaches its whole subtree, so the tag is no longer found from the window. The
  // test's own pointer keeps inner alive for the check.
  b->removeFromSuperview();
  EXPECT_EQ(inner->window(), nullptr);
  EXPECT_EQ(window->viewWithTag(7), nullptr);
  EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(ViewTest, TransformScalesTheFrameAboutTheCentre) {
  auto view = std::make_shared<View>(Rect(0, 0, 100, 50));
  view->setTransform(AffineTransform::makeScale(2, 2));
  // The centre stays at (50, 25) while the size doubles, so the origin becomes 50 - 100 = -50 and
  // 25 - 50 = -25.
  EXPECT_EQ(view->frame(), Rect(-50, -25, 200, 100));
  EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
}

}  // namespace
}  // namespace platform::ui
