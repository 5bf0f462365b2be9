/*
 * Drives action sheets and alerts on a real window and checks their button order, placement,
 * closing and delegate calls. A test shows one, closes it by a tap or from code, then compares the
 * recorded callbacks or the frame with what it expects. Placement checks convert the control's
 * rectangle to window coordinates and hold the sheet's frame against it. The device's orientation
 * and the lists of visible sheets, popovers and alerts outlive a single test, so a test that turns
 * the device or opens something undoes that before it ends.
 */
#include "platform/ui/ActionSheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {
namespace {

// Both delegate roles write into one list, so a test can compare a whole sequence at once. The
// sheet's two dismissal callbacks also record whether it is still visible, which pins the moment
// of each call and not just the order.
struct Recorder : ActionSheetDelegate, AlertViewDelegate {
  std::vector<std::string> events;
  void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override {
    events.push_back("clicked " + std::to_string(index));
  }
  void actionSheetWillDismissWithButtonIndex(ActionSheet& sheet, int index) override {
    events.push_back("willDismiss " + std::to_string(index) + (sheet.isVisible() ? " visible" : ""));
  }
  void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int index) override {
    events.push_back("didDismiss " + std::to_string(index) + (sheet.isVisible() ? " visible" : ""));
  }
  void alertViewClickedButtonAtIndex(AlertView&, int index) override {
    events.push_back("alert clicked " + std::to_string(index));
  }
  void alertViewDidDismissWithButtonIndex(AlertView&, int index) override {
    events.push_back("alert didDismiss " + std::to_string(index));
  }
};

// GoogleTest builds a new fixture for each test, so window and log start fresh there. Cases looped
// over inside one test share them, and the loop has to clean up between cases.
class ActionSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { window_->makeKeyAndVisible(); }
  std::shared_ptr<Window> window_ = std::make_shared<Window>();
  std::shared_ptr<Recorder> delegate_ = std::make_shared<Recorder>();
};

// The order is destructive, others, cancel, whatever the order of the constructor's arguments. An
// empty title means no such button: its index is −1 and no gap is left.
TEST_F(ActionSheetTest, ButtonsKeepThePlatformsOrderAndIndexes) {
  struct Case {
    std::string cancel, destructive;
    std::vector<std::string> others;
    std::vector<std::string> titles;
    int cancelIndex, destructiveIndex, firstOther;
  };
  // In the first case "Delete" takes 0, so the others start at 1 and "Cancel" lands on 3, after
  // "Copy" and "Mail". In the last there are no others, so their first index is −1 although the
  // cancel button sits at 0.
  const std::vector<Case> cases = {
      {"Cancel", "Delete", {"Copy", "Mail"}, {"Delete", "Copy", "Mail", "Cancel"}, 3, 0, 1},
      {"", "", {"View Now", "Copy Link"}, {"View Now", "Copy Link"}, -1, -1, 0},
      {"Cancel", "", {}, {"Cancel"}, 0, -1, -1},
  };
  for (const auto& c : cases) {
    auto sheet = std::make_shared<ActionSheet>("", delegate_, c.cancel, c.destructive, c.others);
    EXPECT_EQ(sheet->buttonTitles(), c.titles);
    EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
  }
  auto sheet = std::make_shared<ActionSheet>();
  EXPECT_EQ(sheet->addButtonWithTitle("One"), 0);
  EXPECT_EQ(sheet->addButtonWithTitle("Two"), 1);
  EXPECT_EQ(sheet->buttonTitleAtIndex(5), "");
}

TEST_F(ActionSheetTest, EveryWayOfClosingDeliversItsIndex) {
  auto tabBar = std::make_shared<TabBar>(Rect(0, 975, 768, 49));
  window_->addSubview(tabBar);
  struct Case {
    std::string name;
    std::string cancel;
    int expected;
  };
  // A dismissal from code with −1 still reaches the delegate; a tap outside answers the cancel index,
  // −1 when the sheet has no cancel button.
  for (const auto& c : std::vector<Case>{{"code", "Cancel", -1}, {"outside", "Cancel", 1}, {"outside", "", -1},
                                         {"tap", "Cancel", 0}}) {
    SCOPED_TRACE(c.name + " " + c.cancel);
    delegate_->events.clear();
    // "Mark All Read" gets 0 and "Cancel" 1, as no destructive button precedes them. That is why a
    // tap outside answers 1 here, and −1 when the cancel title is empty.
    auto sheet = std::make_shared<ActionSheet>("", delegate_, c.cancel, "", std::vector<std::string>{"Mark All Read"});
    sheet->showFromRect(Rect(50, 0, 35, 49), tabBar.get(), true);
    // The weak pointer shows who owns the sheet: it must stay valid after the test drops its own
    // reference, and expire once the sheet is closed.
    std::weak_ptr<ActionSheet> weak = sheet;
    sheet.reset();  // the system keeps a visible sheet
    ASSERT_FALSE(weak.expired());
    auto shown = weak.lock();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->anchor(), ActionSheet::Anchor::Rect);
    EXPECT_EQ(shown->anchorView(), tabBar.get());
    EXPECT_EQ(ActionSheet::visibleSheets().size(), 1u);
    if (c.name == "code")
      shown->dismissWithClickedButtonIndex(-1, true);
    else if (c.name == "outside")
      EXPECT_TRUE(shown->tapOutside());
    else
      EXPECT_TRUE(shown->tapButton("Mark All Read"));
    std::string index = std::to_string(c.expected);
    // All three calls have arrived when the closing call returns, even for the animated dismissal
    // from code. The sheet still counts as visible in the will-dismiss call, but no longer in the
    // did-dismiss one.
    EXPECT_EQ(delegate_->events,
              (std::vector<std::string>{"clicked " + index, "willDismiss " + index + " visible", "didDismiss " + index}));
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(ActionSheet::visibleSheets().empty());
    shown.reset();
    EXPECT_TRUE(weak.expired());
  }
}

TEST_F(ActionSheetTest, ASheetOpensAtWhatItWasShownFromAndStaysOnScreen) {
  enum class From { Rect, BarItem, InView, Toolbar };
  struct Case {
    std::string name;
    From from;
    Rect rect;  // the control in the screen's view, or the view the sheet shows in
    int expectedArrow;
  };
  const std::vector<Case> cases = {
      // A row's sheet from its last row: above it, with "UnFavorite" and "Translate" on the screen.
      {"row near the bottom", From::Rect, Rect(0, 930, 320, 74), Popover::ArrowDown},
      {"avatar at the top left", From::Rect, Rect(10, 10, 72, 72), Popover::ArrowUp},
      {"toolbar item at the right end", From::BarItem, Rect(), Popover::ArrowUp},
      {"in a pane", From::InView, Rect(256, 100, 512, 600), 0},
      {"from a toolbar", From::Toolbar, Rect(), 0},
  };
  Rect area = ViewController::interfaceFrame(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<View>(area);
    window_->addSubview(screen);
    auto bar = std::make_shared<Toolbar>(Rect(0, 0, 768, 44));
    auto item = BarButtonItem::withTitle("Actions");
    // The flexible space takes up the free width and pushes the item to the right end, where a
    // sheet centred under it could reach past the screen's edge.
    bar->setItems({BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), item});
    screen->addSubview(bar);
    auto sheet = std::make_shared<ActionSheet>("@someone", delegate_, "Cancel", "",
                                               std::vector<std::string>{"Reply", "Reply All", "Retweet", "Quoted Retweet (RT)",
                                                                        "Direct Message", "Email Tweet", "UnFavorite",
                                                                        "Translate"});
    auto pane = std::make_shared<View>(c.rect);
    screen->addSubview(pane);
    Rect target;
    switch (c.from) {
      case From::Rect:
        sheet->showFromRect(Rect(0, 0, c.rect.width(), c.rect.height()), pane.get(), true);
        // Converting to a null view gives window coordinates, the space in which the sheet's frame
        // is compared.
        target = pane->convertRectToView(pane->bounds(), nullptr);
        break;
      case From::BarItem:
        sheet->showFromBarButtonItem(item, true);
        target = item->itemView()->convertRectToView(item->itemView()->bounds(), nullptr);
        break;
      case From::InView: sheet->showInView(pane.get()); break;
      case From::Toolbar: sheet->showFromToolbar(bar.get()); break;
    }
    Rect frame = sheet->frame();
    EXPECT_EQ(frame.height(), ActionSheet::kButtonHeight * 10);
    EXPECT_EQ(sheet->arrowDirection(), c.expectedArrow);
    EXPECT_GE(frame.minX(), area.minX());
    EXPECT_LE(frame.maxX(), area.maxX());
    EXPECT_GE(frame.minY(), area.minY());
    EXPECT_LE(frame.maxY(), area.maxY());
    // The arrow tells the side: pointing down, the sheet lies above the control; pointing up,
    // below it. Either way 21 points stay between the facing edges.
    if (c.expectedArrow == Popover::ArrowDown) {
      EXPECT_DOUBLE_EQ(frame.maxY(), target.minY() - 21);
    } else if (c.expectedArrow == Popover::ArrowUp) {
      EXPECT_DOUBLE_EQ(frame.minY(), target.maxY() + 21);
    }
    // A sheet shifted sideways to stay on the screen must still span the control's middle, or its
    // arrow could not point there.
    if (c.expectedArrow != 0) {
      EXPECT_EQ(sheet->anchorInWindow(), target);
      EXPECT_GE(target.midX(), frame.minX());
      EXPECT_LE(target.midX(), frame.maxX());
    }
    // Without an arrow the sheet is centred, on the pane if shown in it and on the whole area if
    // shown from the toolbar. The pane at 256, 100 with size 512 by 600 has its centre at 512, 400
    // in the screen's coordinates.
    Rect middleOf = c.from == From::InView ? pane->convertRectToView(pane->bounds(), nullptr) : area;
    if (c.expectedArrow == 0) {
      EXPECT_DOUBLE_EQ(frame.midX(), middleOf.midX());
      EXPECT_DOUBLE_EQ(frame.midY(), middleOf.midY());
    }
    sheet->dismissWithClickedButtonIndex(-1, false);
    screen->removeFromSuperview();
  }
}

TEST_F(ActionSheetTest, AnOpenSheetMovesWithItsControlWhenTheInterfaceTurns) {
  auto root = std::make_shared<testing::RecordingController>("Root", std::make_shared<testing::EventLog>());
  ViewController::setRootViewController(*window_, root);
  auto control = std::make_shared<View>(Rect(668, 880, 100, 60));
  // Flexible left and top margins keep the distances to the right and bottom edges when the root
  // view changes size. The right edge stays on the view's edge, so a turn takes x from 668 to 1024
  // − 100 = 924.
  control->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleTopMargin);
  root->view()->addSubview(control);
  auto sheet = std::make_shared<ActionSheet>("", delegate_, "Cancel", "Delete", std::vector<std::string>{"Copy"});
  sheet->showFromRect(control->bounds(), control.get(), false);
  // The root view starts 20 points down the window, so the control's top is at 900 and the sheet's
  // bottom at 879.
  EXPECT_DOUBLE_EQ(sheet->frame().maxY(), 20 + 880 - 21);

  // Turned, the control sits 256 points higher and further right: the sheet follows it on the screen.
  Device::current().setOrientation(Device::LandscapeLeft);
  // The place is worked out again after the turn: y in the root view went from 880 to 624, which
  // with the offset of 20 gives 644.
  Rect target = control->convertRectToView(control->bounds(), nullptr);
  EXPECT_EQ(target, Rect(924, 644, 100, 60));
  EXPECT_DOUBLE_EQ(sheet->frame().maxY(), target.minY() - 21);
  EXPECT_LE(sheet->frame().maxX(), 1024);
  // The sheet is closed first so that it takes no part in the turn back, which later tests need
  // because the device is shared.
  sheet->dismissWithClickedButtonIndex(-1, false);
  Device::current().setOrientation(Device::Portrait);
  ViewController::setRootViewController(*window_, nullptr);
}

// An alert stands in the middle of the screen as it stands: shown on its side, and moved along when the
// interface turns under it.
TEST_F(ActionSheetTest, AnAlertStandsInTheMiddleOfTheScreenAsItTurns) {
  auto root = std::make_shared<testing::RecordingController>("Root", std::make_shared<testing::EventLog>());
  ViewController::setRootViewController(*window_, root);
  auto middle = [](const AlertView& alert) { return Point{alert.frame().midX(), alert.frame().midY()}; };
  // The turn comes before the alert exists, so the first check covers an alert laid out for
  // landscape from the start, not one moved there.
  Device::current().setOrientation(Device::LandscapeLeft);
  auto alert = std::make_shared<AlertView>("Notice", "Shown on its side", delegate_, "OK", std::vector<std::string>{});
  alert->show();
  EXPECT_EQ(middle(*alert), (Point{512, 384}));
  const struct {
    int orientation;
    Point middle;
  } turns[] = {{Device::Portrait, {384, 512}}, {Device::LandscapeRight, {512, 384}}, {Device::PortraitUpsideDown, {384, 512}}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.orientation);
    Device::current().setOrientation(turn.orientation);
    EXPECT_EQ(middle(*alert), turn.middle);
  }
  alert->dismissWithClickedButtonIndex(0, false);
  Device::current().setOrientation(Device::Portrait);
  ViewController::setRootViewController(*window_, nullptr);
}

// An alert lies above everything of its window, whatever comes onto the window after it went up: a screen
// that asks as it appears (its alert goes up before its own view is on the window), a sheet, a popover, an
// action sheet, a plain view. It is the window's top layer and takes a press on its button.
TEST_F(ActionSheetTest, AnAlertStaysAboveWhatComesOntoTheWindowAfterIt) {
  // With `question` set, the screen raises it while about to appear; left null, it is an ordinary
  // screen, so one type serves both orders.
  struct AskingScreen : ViewController {
    std::shared_ptr<AlertView> question;
    void viewWillAppear(bool animated) override {
      ViewController::viewWillAppear(animated);
      if (question) question->show();
    }
  };
  auto root = std::make_shared<testing::RecordingController>("Root", std::make_shared<testing::EventLog>());
  ViewController::setRootViewController(*window_, root);
  // The returned function runs after `present` has returned, so it copies `style` and
  // `asksAsItAppears`, which are gone by then. It may refer to `root`, which lives to the end of
  // the test.
  auto present = [&](int style, bool asksAsItAppears) {
    return [&root, style, asksAsItAppears](const std::shared_ptr<AlertView>& alert) {
      auto screen = std::make_shared<AskingScreen>();
      screen->setModalPresentationStyle(style);
      if (asksAsItAppears) screen->question = alert;
      else alert->show();
      root->presentModalViewController(screen, false);
    };
  };
  const struct {
    const char* what;
    std::function<void(const std::shared_ptr<AlertView>&)> after;
  } cases[] = {
      {"a full-screen screen asking as it appears", present(ViewController::FullScreen, true)},
      {"a page sheet asking as it appears", present(ViewController::PageSheet, true)},
      {"a form sheet asking as it appears", present(ViewController::FormSheet, true)},
      {"a full-screen screen", present(ViewController::FullScreen, false)},
      {"a form sheet", present(ViewController::FormSheet, false)},
      {"a popover", [&](const std::shared_ptr<AlertView>& alert) {
         alert->show();
         auto popover = std::make_shared<Popover>(std::make_shared<testing::RecordingController>("Content", std::make_shared<testing::EventLog>()));
         popover->presentPopoverFromRect(Rect(295, 285, 5, 5), root->view().get(), Popover::ArrowAny, false);
       }},
      {"an action sheet", [&](const std::shared_ptr<AlertView>& alert) {
         alert->show();
         auto sheet = std::make_shared<ActionSheet>("", delegate_, "Cancel", "", std::vector<std::string>{"A"});
         sheet->showInView(root->view().get());
       }},
      {"a plain view", [&](const std::shared_ptr<AlertView>& alert) {
         alert->show();
         window_->addSubview(std::make_shared<View>(Rect(0, 0, 768, 1024)));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto alert = std::make_shared<AlertView>("Veltrin", "A question", delegate_, "Cancel", std::vector<std::string>{"Open"});
    c.after(alert);
    ASSERT_TRUE(alert->isVisible());
    EXPECT_EQ(window_->subviews().back().get(), alert.get());
    // Being last in the subviews makes the alert the top layer; the hit test adds that a touch at
    // its middle lands on it or on a view inside it.
    View* hit = window_->hitTest(window_->convertPointFromWindow({alert->frame().midX(), alert->frame().midY()}), nullptr);
    EXPECT_TRUE(hit && hit->isDescendantOfView(alert.get()));
    alert->dismissWithClickedButtonIndex(0, false);
    for (const auto& popover : Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
    for (const auto& sheet : ActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(-1, false);
    root->dismissModalViewControllerAnimated(false);
    // Removing a view changes the window's list, so the loop walks a copy. The root's view stays,
    // because the next case presents on the same root.
    for (const auto& view : std::vector<std::shared_ptr<View>>(window_->subviews()))
      if (view != root->view()) view->removeFromSuperview();
  }
  ViewController::setRootViewController(*window_, nullptr);
}

TEST_F(ActionSheetTest, ClosedSheetsIgnoreFurtherAnswers) {
  auto sheet = std::make_shared<ActionSheet>("", delegate_, "Cancel", "", std::vector<std::string>{"A"});
  EXPECT_FALSE(sheet->tapButton(0));
  sheet->dismissWithClickedButtonIndex(0, false);
  EXPECT_FALSE(sheet->tapOutside());
  EXPECT_TRUE(delegate_->events.empty());
  sheet->showFromTabBar(nullptr);
  EXPECT_EQ(sheet->anchor(), ActionSheet::Anchor::TabBar);
  EXPECT_FALSE(sheet->tapButton(7));
  sheet->dismissWithClickedButtonIndex(0, false);
  // Only the first dismissal counts: its clicked, will-dismiss and did-dismiss calls are the three
  // events, and the repeat adds none.
  sheet->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(delegate_->events.size(), 3u);
}

TEST_F(ActionSheetTest, AlertsReportTapsButNotDismissalsFromCode) {
  auto alert = std::make_shared<AlertView>("Follow @Veltrin", "Please follow", delegate_, "Cancel",
                                           std::vector<std::string>{"Follow"});
  // An alert puts its cancel button first, unlike a sheet, so the others start at 1.
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "Follow"}));
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  alert->show();
  EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
  EXPECT_TRUE(alert->tapButton("Follow"));
  EXPECT_EQ(alert->clickedButtonIndex(), 1);
  // A closed alert can be shown again. This time it is closed from code, so index 0 is logged as a
  // dismissal without a click, while the tap gave both.
  alert->show();
  alert->dismissWithClickedButtonIndex(0, true);
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"alert clicked 1", "alert didDismiss 1", "alert didDismiss 0"}));
  EXPECT_TRUE(AlertView::visibleAlerts().empty());

  auto login = std::make_shared<AlertView>();
  // This style has two inputs, the second of them secure. They can be filled and read without
  // showing the alert, and an index past them reads as empty.
  login->setAlertViewStyle(AlertView::LoginAndPasswordInput);
  login->setTextOfInput(1, "secret");
  EXPECT_EQ(login->numberOfTextInputs(), 2);
  EXPECT_TRUE(login->isInputSecure(1));
  EXPECT_EQ(login->textOfInput(1), "secret");
  EXPECT_EQ(login->textOfInput(4), "");
}

}  // namespace
}  // namespace platform::ui
