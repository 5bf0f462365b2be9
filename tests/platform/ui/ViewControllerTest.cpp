#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "RecordingController.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

using testing::EventLog;
using testing::RecordingController;

class ViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::shared().reset();
    Device::current().reset();
    View::resetAnimationState();
    AnimationLog::clear();
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    ViewController::setRootViewController(*window_, nullptr);
    Device::current().reset();
    Application::shared().reset();
  }

  std::shared_ptr<RecordingController> screen(const std::string& name, const std::string& file = {}) {
    return std::make_shared<RecordingController>(name, log_, file);
  }
  // The log since the last call.
  EventLog take() {
    EventLog events = *log_;
    log_->clear();
    return events;
  }

  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
  std::shared_ptr<Window> window_ = std::make_shared<Window>();
};

struct RecordingNavigationDelegate : NavigationControllerDelegate {
  std::shared_ptr<EventLog> log;
  explicit RecordingNavigationDelegate(std::shared_ptr<EventLog> l) : log(std::move(l)) {}
  void navigationControllerWillShowViewController(NavigationController&, ViewController& c, bool) override {
    log->push_back("willShow " + c.title());
  }
  void navigationControllerDidShowViewController(NavigationController&, ViewController& c, bool) override {
    log->push_back("didShow " + c.title());
  }
};

TEST_F(ViewControllerTest, PushAndPopTellBothScreensInThePlatformsOrder) {
  auto a = screen("A");
  a->setTitle("A");
  auto navigation = std::make_shared<NavigationController>(a);
  auto delegate = std::make_shared<RecordingNavigationDelegate>(log_);
  navigation->setDelegate(delegate);
  ViewController::setRootViewController(*window_, navigation);
  EXPECT_EQ(take(), (EventLog{"A load", "willShow A", "A willAppear", "A didAppear", "didShow A"}));

  auto b = screen("B");
  b->setTitle("B");
  navigation->pushViewController(b, true);
  EXPECT_EQ(take(), (EventLog{"willShow B", "A willDisappear", "B load", "B willAppear", "A didDisappear",
                              "B didAppear", "didShow B"}));
  EXPECT_EQ(b->navigationController(), navigation.get());
  EXPECT_EQ(navigation->navigationBar()->items().size(), 2u);
  EXPECT_EQ(navigation->navigationBar()->topItem()->title(), "B");
  EXPECT_EQ(b->view()->superview(), navigation->view().get());
  EXPECT_EQ(a->view()->superview(), nullptr);

  // The return from a pushed screen is an appearance like any other.
  EXPECT_EQ(navigation->popViewControllerAnimated(true), b);
  EXPECT_EQ(take(), (EventLog{"willShow A", "B willDisappear", "A willAppear", "B didDisappear", "A didAppear",
                              "didShow A"}));
  EXPECT_EQ(b->navigationController(), nullptr);
  EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);  // the root stays
  EXPECT_TRUE(take().empty());

  // Popping to the root tells only the top and the root.
  auto c = screen("C"), d = screen("D");
  navigation->pushViewController(c, false);
  navigation->pushViewController(d, false);
  take();
  auto removed = navigation->popToRootViewControllerAnimated(true);
  EXPECT_EQ(removed, (std::vector<std::shared_ptr<ViewController>>{c, d}));
  EXPECT_EQ(take(), (EventLog{"willShow A", "D willDisappear", "A willAppear", "D didDisappear", "A didAppear",
                              "didShow A"}));
  // A screen already in a stack cannot be pushed again.
  navigation->pushViewController(a, false);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ViewControllerTest, TabsSelectedInCodeAppearWithoutTheDelegateAndTapsAlwaysReachIt) {
  struct Delegate : TabBarControllerDelegate {
    std::shared_ptr<EventLog> log;
    bool allow = true;
    bool tabBarControllerShouldSelectViewController(TabBarController& tabs, ViewController& c) override {
      log->push_back("should " + c.title() + " while " + std::to_string(tabs.selectedIndex()));
      return allow;
    }
    void tabBarControllerDidSelectViewController(TabBarController& tabs, ViewController& c) override {
      log->push_back("did " + c.title() + " at " + std::to_string(tabs.selectedIndex()));
    }
  };
  auto a = screen("A"), b = screen("B");
  a->setTitle("A");
  b->setTitle("B");
  auto tabs = std::make_shared<TabBarController>();
  auto delegate = std::make_shared<Delegate>();
  delegate->log = log_;
  tabs->setDelegate(delegate);
  tabs->setViewControllers({a, b});
  ViewController::setRootViewController(*window_, tabs);
  EXPECT_EQ(take(), (EventLog{"A load", "A willAppear", "A didAppear"}));
  EXPECT_EQ(a->tabBarController(), tabs.get());

  tabs->setSelectedIndex(1);
  EXPECT_EQ(take(), (EventLog{"A willDisappear", "B load", "B willAppear", "A didDisappear", "B didAppear"}));
  EXPECT_EQ(tabs->selectedViewController(), b);

  // A re-tap of the selected tab reaches the delegate and changes nothing on screen.
  EXPECT_TRUE(tabs->userSelectTab(1));
  EXPECT_EQ(take(), (EventLog{"should B while 1", "did B at 1"}));
  EXPECT_TRUE(tabs->userSelectTab(0));
  EXPECT_EQ(take(), (EventLog{"should A while 1", "B willDisappear", "A willAppear", "B didDisappear",
                              "A didAppear", "did A at 0"}));

  delegate->allow = false;
  EXPECT_FALSE(tabs->userSelectTab(1));
  EXPECT_EQ(take(), (EventLog{"should B while 0"}));
  EXPECT_EQ(tabs->selectedIndex(), 0);
}

// As at launch: the tab bar's view is made and put hidden into a window not yet on show, the window is then
// shown, the screens get what the launch loads for them and the tab last visited is selected. The selected
// screen loads when the launch has finished (or, outside a launch, its turn of the run loop has ended) and
// the window lays out, then appears, in its place; from then on a tab loads when it is selected.
TEST_F(ViewControllerTest, ATabBarPutUpBeforeItsWindowShowsLoadsItsScreenWhenTheWindowLaysOut) {
  struct Case {
    const char* name;
    std::function<void(veltrin::testing::VirtualClock&)> layOut;
  };
  const std::vector<Case> cases = {
      {"the launch finishing", [](veltrin::testing::VirtualClock&) { Application::shared().launch(); }},
      {"the run loop turning", [](veltrin::testing::VirtualClock& clock) { clock.advance(0.01); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewController::setRootViewController(*window_, nullptr);
    window_ = std::make_shared<Window>();  // the key window goes: none is on show
    take();
    auto a = screen("A"), b = screen("B");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({a, b});
    tabs->view()->setHidden(true);
    ViewController::setRootViewController(*window_, tabs);
    tabs->view()->setHidden(false);
    window_->makeKeyAndVisible();
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_FALSE(b->isViewLoaded());
    EXPECT_EQ(tabs->appearance(), ViewController::Appearance::Appeared);

    c.layOut(clock_);
    EXPECT_EQ(take(), (EventLog{"B load", "B willAppear", "B didAppear"}));
    EXPECT_EQ(b->view()->superview(), tabs->view().get());
    EXPECT_EQ(b->view()->frame(), Rect(0, 0, 768, 1004 - TabBar::kHeight));
    EXPECT_FALSE(a->isViewLoaded());

    tabs->setSelectedIndex(0);
    EXPECT_EQ(take(), (EventLog{"B willDisappear", "A load", "A willAppear", "B didDisappear", "A didAppear"}));
    clock_.advance(0.01);
    EXPECT_TRUE(take().empty());
  }
}

TEST_F(ViewControllerTest, SheetsLeaveThePresenterOnScreenAndFullScreenCoversIt) {
  auto a = screen("A");
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({a});
  ViewController::setRootViewController(*window_, tabs);
  take();

  auto sheet = screen("Sheet");
  sheet->setModalPresentationStyle(ViewController::FormSheet);
  a->presentModalViewController(sheet, true);
  EXPECT_EQ(take(), (EventLog{"Sheet load", "Sheet willAppear", "Sheet didAppear"}));
  EXPECT_EQ(a->modalViewController(), sheet);
  EXPECT_EQ(sheet->parentViewController(), a.get());
  EXPECT_EQ(sheet->view()->frame(), Rect(114, 212, 540, 620));
  EXPECT_EQ(sheet->view()->window(), window_.get());
  EXPECT_EQ(sheet->tabBarController(), tabs.get());
  sheet->dismissModalViewControllerAnimated(true);
  EXPECT_EQ(take(), (EventLog{"Sheet willDisappear", "Sheet didDisappear"}));
  EXPECT_EQ(a->modalViewController(), nullptr);
  EXPECT_EQ(sheet->view()->superview(), nullptr);

  auto full = screen("Full");
  a->presentModalViewController(full, true);
  EXPECT_EQ(take(), (EventLog{"A willDisappear", "Full load", "Full willAppear", "A didDisappear", "Full didAppear"}));
  EXPECT_EQ(tabs->view()->superview(), nullptr);
  EXPECT_EQ(full->view()->frame(), Rect(0, 20, 768, 1004));
  a->dismissModalViewControllerAnimated(true);
  EXPECT_EQ(take(), (EventLog{"Full willDisappear", "A willAppear", "Full didDisappear", "A didAppear"}));
  EXPECT_EQ(tabs->view()->superview(), window_.get());
}

TEST_F(ViewControllerTest, AScreenPresentedOverAFullScreenOneShowsInTheirWindowBeforeItIsKey) {
  // As at a first launch: the window is filled and its screens presented before it becomes key.
  auto launching = std::make_shared<Window>();
  auto a = screen("A");
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({a});
  ViewController::setRootViewController(*launching, tabs);
  auto full = screen("Full");
  tabs->presentModalViewController(full, true);
  auto navigation = std::make_shared<NavigationController>(screen("Sheet"));
  full->presentModalViewController(navigation, true);
  // The sheet covers the screen it came from, in the same window.
  EXPECT_EQ(navigation->view()->window(), launching.get());
  EXPECT_EQ(full->view()->superview(), nullptr);
  EXPECT_EQ(launching->subviews().back(), navigation->view());
  full->dismissModalViewControllerAnimated(false);
  tabs->dismissModalViewControllerAnimated(false);
  EXPECT_EQ(tabs->view()->window(), launching.get());
  ViewController::setRootViewController(*launching, nullptr);
}

TEST_F(ViewControllerTest, DismissingFromInsideAPushedScreenClosesTheWholeStackAbove) {
  auto a = screen("A");
  ViewController::setRootViewController(*window_, a);
  auto s1 = screen("S1"), s2 = screen("S2"), f = screen("F"), g = screen("G");
  auto navigation = std::make_shared<NavigationController>(s1);
  navigation->setModalPresentationStyle(ViewController::FormSheet);
  g->setModalPresentationStyle(ViewController::PageSheet);
  a->presentModalViewController(navigation, true);
  navigation->pushViewController(s2, true);
  s2->presentModalViewController(f, true);  // full screen: covers everything below
  f->presentModalViewController(g, true);
  // A second presentation from a screen that already presents goes on top of the stack.
  auto extra = screen("Extra");
  extra->setModalPresentationStyle(ViewController::FormSheet);
  s2->presentModalViewController(extra, false);
  EXPECT_EQ(g->modalViewController(), extra);
  EXPECT_EQ(ControllerTestDriver::topViewController(*window_), extra);
  take();

  s1->dismissModalViewControllerAnimated(true);
  EXPECT_EQ(take(), (EventLog{"Extra willDisappear", "G willDisappear", "F willDisappear", "A willAppear",
                              "Extra didDisappear", "G didDisappear", "F didDisappear", "A didAppear"}));
  EXPECT_EQ(a->modalViewController(), nullptr);
  EXPECT_EQ(s2->modalViewController(), nullptr);
  EXPECT_EQ(f->presentingViewController(), nullptr);
  EXPECT_EQ(window_->subviews().size(), 1u);
  EXPECT_EQ(window_->subviews().front(), a->view());
  EXPECT_EQ(ControllerTestDriver::topViewController(*window_), a);
}

// One presented screen taken out of the middle of the stack: what it presents stays, presented from its
// presenter; what it covered shows again unless a full-screen screen above covers it still.
TEST_F(ViewControllerTest, DismissingAloneClosesOnePresentedScreenAndKeepsWhatIsAboveIt) {
  struct Case {
    const char* name;
    int middleStyle;
    int aboveStyle;  // -1: nothing above
    bool fromPushed;  // sent to a screen pushed inside the middle one
    EventLog events;
    std::vector<std::string> windowAfter;  // the window's views, bottom first
  };
  const int form = ViewController::FormSheet, full = ViewController::FullScreen;
  const std::vector<Case> cases = {
      {"nothing above", form, -1, false, {"M willDisappear", "M didDisappear"}, {"A"}},
      {"a sheet above a sheet", form, form, false, {"M willDisappear", "M didDisappear"}, {"A", "U"}},
      {"a sheet above a full screen", full, form, false,
       {"M willDisappear", "A willAppear", "M didDisappear", "A didAppear"}, {"A", "U"}},
      {"a full screen above a sheet", form, full, false, {}, {"U"}},
      {"sent from a pushed screen", form, form, true, {"P willDisappear", "P didDisappear"}, {"A", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = screen("A"), m = screen("M"), u = screen("U"), p = screen("P");
    ViewController::setRootViewController(*window_, a);
    std::shared_ptr<ViewController> middle = m;
    if (c.fromPushed) middle = std::make_shared<NavigationController>(m);
    middle->setModalPresentationStyle(c.middleStyle);
    a->presentModalViewController(middle, false);
    if (c.fromPushed) std::static_pointer_cast<NavigationController>(middle)->pushViewController(p, false);
    if (c.aboveStyle >= 0) {
      u->setModalPresentationStyle(c.aboveStyle);
      a->presentModalViewController(u, false);  // from the top of the stack
      ASSERT_EQ(u->presentingViewController(), middle);
    }
    take();
    (c.fromPushed ? static_cast<ViewController&>(*p) : *m).dismissAloneAnimated(true);
    EXPECT_EQ(take(), c.events);
    EXPECT_EQ(middle->presentingViewController(), nullptr);
    EXPECT_EQ(middle->modalViewController(), nullptr);
    EXPECT_EQ(middle->view()->superview(), nullptr);
    if (c.aboveStyle >= 0) {
      EXPECT_EQ(a->modalViewController(), u);
      EXPECT_EQ(u->presentingViewController(), a);
    } else {
      EXPECT_EQ(a->modalViewController(), nullptr);
    }
    std::vector<std::string> shown;
    for (const auto& view : window_->subviews())
      shown.push_back(view == a->view() ? "A" : view == u->view() ? "U" : view == middle->view() ? "M" : "?");
    EXPECT_EQ(shown, c.windowAfter);
    // Closing what stays brings the screen under it back, as it would have come back from the middle one.
    a->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(window_->subviews().size(), 1u);
    EXPECT_EQ(window_->subviews().front(), a->view());
    EXPECT_EQ(a->appearance(), ViewController::Appearance::Appeared);
    ViewController::setRootViewController(*window_, nullptr);
    take();
  }
}

TEST_F(ViewControllerTest, MemoryWarningsUnloadOffScreenViewsWhichLoadAgainOnNextUse) {
  int built = 0;
  InterfaceFile::registerBuilder("ListScreen", [&built](Responder* owner) -> InterfaceFile::Objects {
    auto& controller = dynamic_cast<ViewController&>(*owner);
    auto view = std::make_shared<View>(Rect(0, 0, 768, 1004));
    view->addSubview(std::make_shared<View>(Rect(0, 0, 10, 10)));
    view->subviews().front()->setTag(7);
    controller.setView(view);
    ++built;
    return {};
  });
  auto a = screen("A", "ListScreen");
  auto navigation = std::make_shared<NavigationController>(a);
  ViewController::setRootViewController(*window_, navigation);
  auto b = screen("B");
  navigation->pushViewController(b, false);
  auto loose = screen("Loose");
  loose->view();  // loaded, never shown
  take();

  Application::shared().receiveMemoryWarning();
  EXPECT_EQ(take(), (EventLog{"A unload", "Loose unload"}));
  EXPECT_FALSE(a->isViewLoaded());
  EXPECT_TRUE(b->isViewLoaded());
  EXPECT_TRUE(navigation->isViewLoaded());

  navigation->popViewControllerAnimated(true);
  EXPECT_EQ(take(), (EventLog{"B willDisappear", "A load", "A willAppear", "B didDisappear", "A didAppear"}));
  EXPECT_EQ(built, 2);
  EXPECT_NE(a->view()->viewWithTag(7), nullptr);
  EXPECT_EQ(a->view()->superview(), navigation->view().get());
  InterfaceFile::unregisterBuilder("ListScreen");
  EXPECT_FALSE(InterfaceFile::load("ListScreen"));

  // Without a registered file the screen gets a plain view of the application frame.
  auto plain = screen("Plain", "NoSuchFile");
  EXPECT_EQ(plain->view()->frame(), Rect(0, 20, 768, 1004));
}

TEST_F(ViewControllerTest, TheSelectedTabDecidesWhetherTheInterfaceTurns) {
  auto home = screen("Home");
  auto messages = screen("Messages");
  messages->portraitOnly = true;
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({home, messages});
  ViewController::setRootViewController(*window_, tabs);
  take();

  // A tab behind the selected one that keeps upright does not hold the interface.
  Device::current().setOrientation(Device::LandscapeLeft);
  EXPECT_EQ(home->interfaceOrientation(), 3);
  EXPECT_EQ(tabs->view()->frame(), Rect(0, 20, 1024, 748));
  EXPECT_EQ(take(), (EventLog{"Home willRotate 3 from 1", "Home willAnimate 3 4 width 1024", "Home didRotate from 1"}));
  // Touches reach what lies across the turned screen, beyond the upright window's width.
  EXPECT_EQ(window_->hitTest(Point{1000, 740}, nullptr), static_cast<View*>(tabs->tabBar().get()));

  // With that tab selected, it decides.
  Device::current().setOrientation(Device::Portrait);
  tabs->setSelectedIndex(1);
  take();
  Device::current().setOrientation(Device::LandscapeRight);
  EXPECT_EQ(messages->interfaceOrientation(), 1);
  EXPECT_EQ(tabs->view()->frame(), Rect(0, 20, 768, 1004));
  EXPECT_TRUE(take().empty());
}

TEST_F(ViewControllerTest, RotationAsksTheTopmostScreenAndTellsEveryVisibleOneInOrder) {
  auto a = screen("A");
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({a});
  ViewController::setRootViewController(*window_, tabs);
  auto sheet = screen("Sheet");
  sheet->setModalPresentationStyle(ViewController::FormSheet);
  a->presentModalViewController(sheet, false);
  a->portraitOnly = true;  // the sheet on top decides
  take();

  Device::current().setOrientation(Device::LandscapeLeft);
  EXPECT_EQ(take(), (EventLog{"A willRotate 3 from 1", "Sheet willRotate 3 from 1", "A willAnimate 3 4 width 1024",
                              "Sheet willAnimate 3 4 width 540", "A didRotate from 1", "Sheet didRotate from 1"}));
  EXPECT_EQ(a->interfaceOrientation(), 3);
  EXPECT_EQ(window_->interfaceOrientation(), 3);
  EXPECT_EQ(tabs->view()->frame(), Rect(0, 20, 1024, 748));
  EXPECT_EQ(sheet->view()->frame(), Rect(242, 84, 540, 620));
  ASSERT_FALSE(AnimationLog::entries().empty());
  EXPECT_DOUBLE_EQ(AnimationLog::entries().back().duration, Window::kRotationDuration);

  // Without the sheet the portrait-only screen keeps the interface where it is.
  a->dismissModalViewControllerAnimated(false);
  Device::current().setOrientation(Device::Portrait);
  take();
  Device::current().setOrientation(Device::LandscapeRight);
  // Turning back to portrait is allowed; landscape is not.
  EXPECT_EQ(a->interfaceOrientation(), 1);

  // A full-screen screen decides while it covers the root, and the root comes back turned.
  auto full = screen("Full");
  a->presentModalViewController(full, false);
  take();
  Device::current().setOrientation(Device::Portrait);
  Device::current().setOrientation(Device::LandscapeLeft);
  EXPECT_EQ(take(), (EventLog{"Full willRotate 3 from 1", "Full willAnimate 3 4 width 1024", "Full didRotate from 1"}));
  a->dismissModalViewControllerAnimated(false);
  EXPECT_EQ(tabs->view()->frame(), Rect(0, 20, 1024, 748));
}

}  // namespace
}  // namespace platform::ui

namespace platform::ui {
namespace {

// A window that goes away takes its screens with it: nothing keeps them alive to answer later work.
TEST(WindowRootTest, AWindowThatGoesAwayLetsGoOfItsRootController) {
  std::weak_ptr<ViewController> root;
  {
    Window window;
    auto controller = std::make_shared<ViewController>();
    root = controller;
    ViewController::setRootViewController(window, controller);
  }
  EXPECT_TRUE(root.expired());
}

}  // namespace
}  // namespace platform::ui
