#include "platform/ui/Popover.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

using testing::EventLog;
using testing::RecordingController;

struct Delegate : PopoverDelegate {
  std::shared_ptr<EventLog> log;
  bool allow = true;
  bool popoverControllerShouldDismissPopover(Popover&) override {
    log->push_back("should");
    return allow;
  }
  void popoverControllerDidDismissPopover(Popover& popover) override {
    log->push_back(std::string("didDismiss") + (popover.isPopoverVisible() ? " visible" : ""));
  }
};

class PopoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_->makeKeyAndVisible();
    delegate_->log = log_;
    View::resetAnimationState();
  }
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<Window> window_ = std::make_shared<Window>();
  std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
  std::shared_ptr<Delegate> delegate_ = std::make_shared<Delegate>();
};

TEST_F(PopoverTest, OnlyAUsersDismissalReachesTheDelegate) {
  auto content = std::make_shared<RecordingController>("Content", log_);
  content->setContentSizeForViewInPopover(Size{320, 400});
  auto popover = std::make_shared<Popover>(content);
  popover->setDelegate(delegate_);
  EXPECT_EQ(popover->popoverContentSize(), (Size{320, 400}));

  auto anchor = std::make_shared<View>(Rect(100, 100, 400, 400));
  window_->addSubview(anchor);
  popover->presentPopoverFromRect(Rect(295, 285, 5, 5), anchor.get(), Popover::ArrowRight, true);
  EXPECT_TRUE(popover->isPopoverVisible());
  EXPECT_EQ(popover->popoverArrowDirection(), Popover::ArrowRight);
  EXPECT_EQ(popover->containerView()->frame(), Rect(75, 187.5, 320, 400));
  EXPECT_EQ(Popover::visiblePopovers().size(), 1u);
  EXPECT_EQ(*log_, (EventLog{"Content load", "Content willAppear", "Content didAppear"}));
  log_->clear();

  popover->setPopoverContentSize(Size{540, 620}, true);
  EXPECT_TRUE(popover->lastContentSizeChangeAnimated());
  EXPECT_EQ(content->view()->bounds().size, (Size{540, 620}));

  // From code: the content disappears, the delegate hears nothing.
  popover->dismissPopoverAnimated(true);
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_EQ(*log_, (EventLog{"Content willDisappear", "Content didDisappear"}));
  EXPECT_TRUE(Popover::visiblePopovers().empty());
  log_->clear();

  // A tap outside asks, and is refused or accepted.
  auto item = BarButtonItem::withTitle("Settings");
  popover->presentPopoverFromBarButtonItem(item, Popover::ArrowAny, true);
  EXPECT_EQ(popover->anchorItem(), item.get());
  EXPECT_EQ(popover->popoverArrowDirection(), Popover::ArrowUp);
  log_->clear();
  delegate_->allow = false;
  EXPECT_FALSE(popover->tapOutside());
  EXPECT_TRUE(popover->isPopoverVisible());
  delegate_->allow = true;
  EXPECT_TRUE(popover->tapOutside());
  EXPECT_EQ(*log_, (EventLog{"should", "should", "Content willDisappear", "Content didDisappear", "didDismiss"}));
  EXPECT_FALSE(popover->tapOutside());
}

// Anchored near an edge of the window, the panel slides along that edge instead of leaving the screen.
TEST_F(PopoverTest, APanelAnchoredNearAnEdgeStaysOnScreen) {
  struct Case {
    const char* where;
    Rect anchor;
    Rect expected;
  };
  const double width = window_->bounds().size.width;
  const Case cases[] = {
      {"top left", Rect(0, 0, 44, 44), Rect(0, 44, 320, 400)},
      {"top right", Rect(width - 44, 0, 44, 44), Rect(width - 320, 44, 320, 400)},
      {"middle", Rect(300, 100, 40, 40), Rect(160, 140, 320, 400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto popover = std::make_shared<Popover>(std::make_shared<RecordingController>("content", log_));
    popover->setPopoverContentSize({320, 400});
    popover->presentPopoverFromRect(c.anchor, window_.get(), Popover::ArrowUp, false);
    EXPECT_EQ(popover->containerView()->frame(), c.expected);
    popover->dismissPopoverAnimated(false);
  }
}

TEST_F(PopoverTest, APopoverReleasedWhileVisibleClosesQuietly) {
  auto content = std::make_shared<RecordingController>("Content", log_);
  auto popover = std::make_shared<Popover>(content);
  popover->setDelegate(delegate_);
  popover->presentPopoverFromRect(Rect(0, 0, 10, 10), window_.get(), Popover::ArrowAny, false);
  auto container = popover->containerView();
  EXPECT_EQ(container->superview(), window_.get());
  log_->clear();
  popover.reset();
  EXPECT_EQ(container->superview(), nullptr);
  EXPECT_EQ(*log_, (EventLog{"Content willDisappear", "Content didDisappear"}));
  EXPECT_TRUE(Popover::visiblePopovers().empty());
}

}  // namespace
}  // namespace platform::ui
