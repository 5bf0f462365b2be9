// Esc, once nothing above took it, closes the screen presented over the whole window (the browser) through
// the cancel item its screen declares, as a tap on it does; never while an alert or a sheet holds the keys, nor with nothing
// presented. A screen pushed in a presented one, declaring no cancel item, goes back as its back button does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/display/KeyboardRouter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace {

using namespace platform;
using display::KeyboardRouter;

class PresentedScreenEscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    window_ = std::make_shared<ui::Window>();
    window_->makeKeyAndVisible();
    ui::ViewController::setRootViewController(*window_, screen_);
    // A toolbar as the browser's: Done first, declared as the screen's cancel item, then another item.
    auto toolbar = std::make_shared<ui::Toolbar>(graphics::Rect(0, 0, 768, 44));
    auto done = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done);
    done->setAction(std::weak_ptr<void>(), [this](ui::BarButtonItem&) {
      ++donePressed_;
      presented_->dismissModalViewControllerAnimated(false);
    });
    toolbar->setItems({done, ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Action)});
    presented_->view()->addSubview(toolbar);
    presented_->setCancelItem(done);
  }
  void TearDown() override {
    window_.reset();
    ui::TestDriver::reset();
  }

  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::ViewController> screen_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::ViewController> presented_ = std::make_shared<ui::ViewController>();
  int donePressed_ = 0;
};

TEST_F(PresentedScreenEscTest, EscClosesTheFullScreenScreenOnlyWhenNothingAboveHoldsTheKeys) {
  struct Case {
    const char* what;
    std::function<void(ui::ViewController& presented)> setUp;  // once it is up
    bool closes;
  };
  const Case cases[] = {
      {"nothing above it", [](ui::ViewController&) {}, true},
      {"a form sheet over it",
       [](ui::ViewController& presented) {
         auto sheet = std::make_shared<ui::ViewController>();
         sheet->setModalPresentationStyle(ui::ViewController::FormSheet);
         presented.presentModalViewController(sheet, false);
       },
       false},
      {"an alert up",
       [](ui::ViewController&) {
         auto alert = std::make_shared<ui::AlertView>("Notice", "text", std::weak_ptr<ui::AlertViewDelegate>(), "OK",
                                                      std::vector<std::string>{});
         alert->show();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    donePressed_ = 0;
    screen_->presentModalViewController(presented_, false);
    c.setUp(*presented_);
    EXPECT_EQ(KeyboardRouter::closePresentedScreen(), c.closes);
    EXPECT_EQ(donePressed_, c.closes ? 1 : 0);
    EXPECT_EQ(screen_->modalViewController() == nullptr, c.closes);
    for (const auto& alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    if (screen_->modalViewController()) screen_->dismissModalViewControllerAnimated(false);
  }
  // With nothing presented, there is nothing to close.
  EXPECT_FALSE(KeyboardRouter::closePresentedScreen());
}

TEST_F(PresentedScreenEscTest, EscGoesBackFromAScreenPushedInAPresentedOne) {
  auto first = std::make_shared<ui::ViewController>();
  first->setTitle("First");
  auto pushed = std::make_shared<ui::ViewController>();
  pushed->setTitle("Pushed");
  auto navigation = std::make_shared<ui::NavigationController>(first);
  screen_->presentModalViewController(navigation, false);
  navigation->pushViewController(pushed, false);
  ui::TestDriver::layoutAndDisplayWindows();
  struct Case {
    const char* what;
    std::function<void()> setUp;  // on the pushed screen's bar item
    bool goesBack;
  };
  const Case cases[] = {
      {"its back button shown", [] {}, true},
      {"its back button hidden", [&] { pushed->navigationItem()->setHidesBackButton(true); }, false},
      {"a left item in the back button's place",
       [&] { pushed->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle("Other")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pushed->navigationItem()->setHidesBackButton(false);
    pushed->navigationItem()->setLeftBarButtonItem(nullptr);
    if (navigation->topViewController() != pushed) navigation->pushViewController(pushed, false);
    c.setUp();
    ui::TestDriver::layoutAndDisplayWindows();
    EXPECT_EQ(KeyboardRouter::closePresentedScreen(), c.goesBack);
    EXPECT_EQ(navigation->topViewController() == first, c.goesBack);
    EXPECT_EQ(screen_->modalViewController(), navigation);
  }
  screen_->dismissModalViewControllerAnimated(false);
}

}  // namespace
