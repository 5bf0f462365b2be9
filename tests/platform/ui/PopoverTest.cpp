/*
 * Opens popovers from rectangles and bar items and checks where their panels land, which lifecycle
 * events their content receives and when their delegates are told. Content controllers and the
 * main delegate write to one shared log, so the order between them can be compared. Orientation
 * and the list of visible popovers belong to the process, not to a test, so tests put the
 * orientation back and close what they opened. The expected positions rest on two distances: 21
 * points for the arrow and 10 points kept free at the screen's edges.
 */
#include "platform/ui/Popover.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

using testing::EventLog;
using testing::RecordingController;

// Refuses or allows a dismissal through `allow`. The " visible" mark would show up if didDismiss
// came while the popover still counted as open, so a plain "didDismiss" also proves the order.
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
    // Animation state is static on `View`, so it is cleared in case an earlier test left some
    // behind.
    View::resetAnimationState();
  }
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<Window> window_ = std::make_shared<Window>();
  std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
  std::shared_ptr<Delegate> delegate_ = std::make_shared<Delegate>();
};

TEST_F(PopoverTest, OnlyAUsersDismissalReachesTheDelegate) {
  auto content = std::make_shared<RecordingController>("Content", log_);
  // Set before the popover is made, which takes its initial size from the content.
  content->setContentSizeForViewInPopover(Size{320, 400});
  auto popover = std::make_shared<Popover>(content);
  popover->setDelegate(delegate_);
  EXPECT_EQ(popover->popoverContentSize(), (Size{320, 400}));

  auto anchor = std::make_shared<View>(Rect(100, 100, 400, 400));
  window_->addSubview(anchor);
  // The rectangle is in the anchor view's space. That view starts at (100, 100), so in the window
  // the target's left edge is at 395 and its top at 385. An arrow pointing right puts the panel on
  // the left of it.
  popover->presentPopoverFromRect(Rect(295, 285, 5, 5), anchor.get(), Popover::ArrowRight, true);
  EXPECT_TRUE(popover->isPopoverVisible());
  EXPECT_EQ(popover->popoverArrowDirection(), Popover::ArrowRight);
  // Left of the anchor, its frame and arrow between them.
  EXPECT_EQ(popover->containerView()->frame(), Rect(295 + 100 - 21 - 320, 187.5, 320, 400));
  EXPECT_EQ(Popover::visiblePopovers().size(), 1u);
  // The content has appeared by the time presenting returns, even when animated; the clock was not
  // advanced.
  EXPECT_EQ(*log_, (EventLog{"Content load", "Content willAppear", "Content didAppear"}));
  log_->clear();

  popover->setPopoverContentSize(Size{340, 620}, true);
  EXPECT_TRUE(popover->lastContentSizeChangeAnimated());
  EXPECT_EQ(content->view()->bounds().size, (Size{340, 620}));
  // Only its left is allowed, and 540 points do not fit there: it narrows to the room left of the anchor.
  popover->setPopoverContentSize(Size{540, 620}, true);
  // The requested size is kept as asked, and only the content's view is narrowed, to 364 points.
  EXPECT_EQ(popover->popoverContentSize(), (Size{540, 620}));
  EXPECT_EQ(content->view()->bounds().size, (Size{395 - 21 - 10, 620}));

  // From code: the content disappears, the delegate hears nothing.
  popover->dismissPopoverAnimated(true);
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_EQ(*log_, (EventLog{"Content willDisappear", "Content didDisappear"}));
  EXPECT_TRUE(Popover::visiblePopovers().empty());
  log_->clear();

  // A tap outside asks, and is refused or accepted.
  auto item = BarButtonItem::withTitle("Settings");
  // The same popover can be presented again after a dismissal, this time from a bar item, which
  // replaces the rectangle as its anchor.
  popover->presentPopoverFromBarButtonItem(item, Popover::ArrowAny, true);
  EXPECT_EQ(popover->anchorItem(), item.get());
  EXPECT_EQ(popover->popoverArrowDirection(), Popover::ArrowUp);
  // Presenting again logged the content's appearance, which is dropped so that the list below
  // starts with the taps.
  log_->clear();
  delegate_->allow = false;
  EXPECT_FALSE(popover->tapOutside());
  EXPECT_TRUE(popover->isPopoverVisible());
  delegate_->allow = true;
  EXPECT_TRUE(popover->tapOutside());
  // The refused tap leaves just its question. The accepted one asks, closes the content and tells
  // the delegate last.
  EXPECT_EQ(*log_, (EventLog{"should", "should", "Content willDisappear", "Content didDisappear", "didDismiss"}));
  // With nothing open, a tap outside dismisses nothing and returns false.
  EXPECT_FALSE(popover->tapOutside());
}

// What a popover points at: a rectangle of a screen's view, a toolbar's item or a navigation bar's item.
enum class From { Rect, ToolbarItem, NavigationItem };

// One placement: the interface orientation, what is pointed at, the size wanted, the arrow
// directions allowed and the one that should be chosen. An arrow's direction is where it points,
// so the panel lies on the opposite side: `ArrowUp` means below the anchor.
struct PlacementCase {
  std::string name;
  int orientation;
  From from;
  Rect anchor;  // the rectangle in the host view, or where the bar lies in the window
  Size content;
  int arrows;
  int expectedArrow;
};

TEST_F(PopoverTest, APopoverOpensBesideWhatItPointsAtAndStaysOnScreen) {
  // The conversation case shows why a side is chosen. Its 540 points of height, with 21 for the
  // arrow and 10 for the margin, need 571, but in a landscape height of 768 the button at 380 to
  // 424 leaves less than that both above and below. The panel therefore opens to the right, with
  // its arrow pointing left.
  const std::vector<PlacementCase> cases = {
      {"settings button, top left", 1, From::Rect, Rect(0, 0, 44, 44), {320, 904}, Popover::ArrowAny, Popover::ArrowUp},
      {"settings button in landscape", 3, From::Rect, Rect(0, 0, 44, 44), {320, 648}, Popover::ArrowAny, Popover::ArrowUp},
      {"search picker at the toolbar's right end", 1, From::ToolbarItem, Rect(0, 20, 768, 44), {320, 524},
       Popover::ArrowAny, Popover::ArrowUp},
      {"picker in landscape", 3, From::ToolbarItem, Rect(0, 20, 1024, 44), {320, 524}, Popover::ArrowAny,
       Popover::ArrowUp},
      {"navigation bar's right button", 1, From::NavigationItem, Rect(0, 20, 768, 44), {320, 480},
       Popover::ArrowAny, Popover::ArrowUp},
      {"a row near the bottom opens upwards", 1, From::Rect, Rect(300, 930, 100, 40), {320, 524}, Popover::ArrowAny,
       Popover::ArrowDown},
      {"conversation beside a button on the left in landscape", 3, From::Rect, Rect(20, 380, 44, 44), {540, 540},
       Popover::ArrowAny, Popover::ArrowLeft},
      {"only downwards allowed", 1, From::Rect, Rect(600, 700, 40, 40), {320, 300}, Popover::ArrowDown,
       Popover::ArrowDown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before anything is measured or presented, so that the popover is placed on the screen
    // the case describes.
    Application::shared().setStatusBarOrientation(c.orientation);
    Rect area = ViewController::interfaceFrame(c.orientation);
    auto host = std::make_shared<View>(area);
    window_->addSubview(host);
    auto content = std::make_shared<RecordingController>("Content", log_);
    auto popover = std::make_shared<Popover>(content);
    popover->setPopoverContentSize(c.content);
    // Where the anchor should lie in the window, worked out apart from the popover and compared
    // with its own answer below.
    Rect target;
    auto item = BarButtonItem::withTitle("Trends");
    if (c.from == From::Rect) {
      popover->presentPopoverFromRect(c.anchor, host.get(), c.arrows, false);
      // The rectangle was given in the host's space, so the host's origin is added to reach the
      // window's.
      target = c.anchor.offsetBy(area.minX(), area.minY());
    } else if (c.from == From::ToolbarItem) {
      auto bar = std::make_shared<Toolbar>(c.anchor);
      // The flexible space takes up the free width and pushes the item to the bar's right end.
      bar->setItems({BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), item});
      window_->addSubview(bar);
      popover->presentPopoverFromBarButtonItem(item, c.arrows, false);
      // A null view as the destination stands for window coordinates. The bar is already in the
      // window, without which the conversion would have no window to refer to.
      target = item->itemView()->convertRectToView(item->itemView()->bounds(), nullptr);
    } else {
      auto bar = std::make_shared<NavigationBar>(c.anchor);
      auto top = std::make_shared<NavigationItem>("Search");
      top->setRightBarButtonItem(item);
      bar->pushNavigationItem(top);
      window_->addSubview(bar);
      popover->presentPopoverFromBarButtonItem(item, c.arrows, false);
      target = bar->convertRectToView(bar->rectForBarButtonItem(*item), nullptr);
      // The button was set on the right, so it has to start past the bar's middle. This keeps the
      // comparison below from passing on a misplaced rectangle.
      EXPECT_GT(target.minX(), c.anchor.midX());
    }
    EXPECT_EQ(popover->popoverArrowDirection(), c.expectedArrow);
    EXPECT_EQ(popover->anchorInWindow(), target);
    Rect frame = popover->containerView()->frame();
    // Unlike the narrowed popover in the test above, these cases have room on the expected side,
    // so the size stays as requested.
    EXPECT_EQ(frame.size, c.content);
    EXPECT_EQ(content->view()->frame(), Rect(0, 0, c.content.width, c.content.height));
    // Its frame inside the screen, below the status bar.
    EXPECT_GE(frame.minX(), area.minX() + 10);
    EXPECT_LE(frame.maxX(), area.maxX() - 10);
    EXPECT_GE(frame.minY(), area.minY() + 10);
    EXPECT_LE(frame.maxY(), area.maxY() - 10);
    // Its arrow's length away on the side it opened to, reaching across to the anchor's middle.
    switch (c.expectedArrow) {
      case Popover::ArrowUp: EXPECT_DOUBLE_EQ(frame.minY(), target.maxY() + 21); break;
      case Popover::ArrowDown: EXPECT_DOUBLE_EQ(frame.maxY(), target.minY() - 21); break;
      case Popover::ArrowLeft: EXPECT_DOUBLE_EQ(frame.minX(), target.maxX() + 21); break;
      // Stands for `ArrowRight`, with the panel on the anchor's left.
      default: EXPECT_DOUBLE_EQ(frame.maxX(), target.minX() - 21); break;
    }
    // A panel above or below its anchor may slide sideways to stay on screen, and one beside it
    // may slide up or down. The check runs along that axis. For the button at the top left, the
    // middle is at x = 22, and the panel has to begin at or before it.
    bool vertical = c.expectedArrow == Popover::ArrowUp || c.expectedArrow == Popover::ArrowDown;
    double middle = vertical ? target.midX() : target.midY();
    EXPECT_GE(middle, vertical ? frame.minX() : frame.minY());
    EXPECT_LE(middle, vertical ? frame.maxX() : frame.maxY());
    popover->dismissPopoverAnimated(false);
    // A copy of the list, since removing a view changes the window's own. The host and bar of this
    // case must be gone before the next one lays out its own.
    auto shown = window_->subviews();
    for (auto& sub : shown) sub->removeFromSuperview();
  }
  // Orientation 1 is what the tests that follow expect, and the last case need not have left it
  // so.
  Application::shared().setStatusBarOrientation(1);
}

TEST_F(PopoverTest, AnOpenPopoverFollowsItsBarItemWhenTheInterfaceTurns) {
  auto bar = std::make_shared<Toolbar>(Rect(0, 20, 768, 44));
  bar->setAutoresizingMask(View::FlexibleWidth);
  auto item = BarButtonItem::withTitle("Trends");
  bar->setItems({BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), item});
  window_->addSubview(bar);
  auto popover = std::make_shared<Popover>(std::make_shared<RecordingController>("Content", log_));
  popover->setPopoverContentSize({320, 524});
  popover->presentPopoverFromBarButtonItem(item, Popover::ArrowAny, false);
  // The item sits at the bar's right end, so a panel centred on it would run off the screen; it is
  // held 10 points from the edge instead.
  EXPECT_DOUBLE_EQ(popover->containerView()->frame().maxX(), 768 - 10);

  Application::shared().setStatusBarOrientation(3);
  bar->setFrame(Rect(0, 20, 1024, 44));
  // Called once the orientation and the bar's frame are both new, as the popover follows its item
  // to where it now is. The panel's right edge moves from 758 to 1014.
  Popover::reposition();
  EXPECT_DOUBLE_EQ(popover->containerView()->frame().maxX(), 1024 - 10);
  Application::shared().setStatusBarOrientation(1);
  popover->dismissPopoverAnimated(false);
}

TEST_F(PopoverTest, APopoverReleasedWhileVisibleClosesQuietly) {
  auto content = std::make_shared<RecordingController>("Content", log_);
  auto popover = std::make_shared<Popover>(content);
  popover->setDelegate(delegate_);
  popover->presentPopoverFromRect(Rect(0, 0, 10, 10), window_.get(), Popover::ArrowAny, false);
  // Held here so that the panel can still be examined after its popover is gone.
  auto container = popover->containerView();
  EXPECT_EQ(container->superview(), window_.get());
  log_->clear();
  // This drops the last reference, so the list of visible popovers must not own its entries;
  // otherwise the popover would stay open.
  popover.reset();
  EXPECT_EQ(container->superview(), nullptr);
  // The delegate shares this log, so the exact match also shows that it was neither asked nor
  // told.
  EXPECT_EQ(*log_, (EventLog{"Content willDisappear", "Content didDisappear"}));
  EXPECT_TRUE(Popover::visiblePopovers().empty());
}

// Closing the visible popovers for a screen that opens over them: every one, or only one delegate's; each
// delegate hears of it once its popover is closed, only when asked; a popover already closed stays out of it.
TEST_F(PopoverTest, DismissingAllVisibleClosesThemAndTellsTheirDelegatesWhenAsked) {
  // `heard` lists what the delegates should record, in order, and `visibleAfter` says which of the
  // first two popovers should still be open.
  struct Case {
    const char* name;
    bool notify;
    bool onlyFirstsDelegate;
    EventLog heard;
    std::vector<bool> visibleAfter;  // first, second
  } cases[] = {
      {"all, told", true, false, {"first didDismiss", "second didDismiss"}, {false, false}},
      {"all, quietly", false, false, {}, {false, false}},
      {"one delegate's, told", true, true, {"first didDismiss"}, {false, true}},
      {"one delegate's, quietly", false, true, {}, {false, true}},
  };
  struct Named : PopoverDelegate {
    std::string name;
    std::shared_ptr<EventLog> log;
    void popoverControllerDidDismissPopover(Popover& popover) override {
      log->push_back(name + " didDismiss" + (popover.isPopoverVisible() ? " visible" : ""));
    }
  };
  auto anchor = std::make_shared<View>(Rect(100, 100, 400, 400));
  window_->addSubview(anchor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh log for the delegates alone. The content controllers write to `log_`, so their
    // events do not mix with the dismissals counted here.
    auto log = std::make_shared<EventLog>();
    std::vector<std::shared_ptr<Named>> delegates;
    std::vector<std::shared_ptr<Popover>> popovers;
    for (const char* name : {"first", "second", "closed"}) {
      delegates.push_back(std::make_shared<Named>());
      delegates.back()->name = name;
      delegates.back()->log = log;
      popovers.push_back(std::make_shared<Popover>(std::make_shared<RecordingController>(name, log_)));
      popovers.back()->setDelegate(delegates.back());
      popovers.back()->presentPopoverFromRect(Rect(10, 10, 5, 5), anchor.get(), Popover::ArrowAny, false);
    }
    // Closed from code, so its delegate hears nothing now, and any mention of "closed" in the log
    // would come from the call under test.
    popovers[2]->dismissPopoverAnimated(false);
    // An exact count, which also shows that the previous case left no popover open.
    ASSERT_EQ(Popover::visiblePopovers().size(), 2u);

    // A null delegate means no restriction; otherwise only popovers with that delegate are closed.
    Popover::dismissAllVisible(c.notify, c.onlyFirstsDelegate ? delegates[0].get() : nullptr);
    EXPECT_EQ(*log, c.heard);
    EXPECT_EQ((std::vector<bool>{popovers[0]->isPopoverVisible(), popovers[1]->isPopoverVisible()}), c.visibleAfter);
    EXPECT_FALSE(popovers[2]->isPopoverVisible());
    // Being marked as closed is not enough: the panel must have left the window too. Popovers
    // meant to stay open are passed over.
    for (const auto& popover : popovers) {
      if (popover->isPopoverVisible()) continue;
      EXPECT_EQ(popover->containerView()->superview(), nullptr) << "a closed popover's panel left on screen";
    }
    // The cases for one delegate leave the second popover open. Closing it here keeps the next
    // case's count at two, and dismissing those already closed does no harm.
    for (const auto& popover : popovers) popover->dismissPopoverAnimated(false);
  }
}

}  // namespace
}  // namespace platform::ui
