#include "platform/ui/ActionSheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"

namespace platform::ui {
namespace {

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

class ActionSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { window_->makeKeyAndVisible(); }
  std::shared_ptr<Window> window_ = std::make_shared<Window>();
  std::shared_ptr<Recorder> delegate_ = std::make_shared<Recorder>();
};

TEST_F(ActionSheetTest, ButtonsKeepThePlatformsOrderAndIndexes) {
  struct Case {
    std::string cancel, destructive;
    std::vector<std::string> others;
    std::vector<std::string> titles;
    int cancelIndex, destructiveIndex, firstOther;
  };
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
    auto sheet = std::make_shared<ActionSheet>("", delegate_, c.cancel, "", std::vector<std::string>{"Mark All Read"});
    sheet->showFromRect(Rect(50, 0, 35, 49), tabBar.get(), true);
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
    EXPECT_EQ(delegate_->events,
              (std::vector<std::string>{"clicked " + index, "willDismiss " + index + " visible", "didDismiss " + index}));
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(ActionSheet::visibleSheets().empty());
    shown.reset();
    EXPECT_TRUE(weak.expired());
  }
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
  sheet->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(delegate_->events.size(), 3u);
}

TEST_F(ActionSheetTest, AlertsReportTapsButNotDismissalsFromCode) {
  auto alert = std::make_shared<AlertView>("Follow @Veltrin", "Please follow", delegate_, "Cancel",
                                           std::vector<std::string>{"Follow"});
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "Follow"}));
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  alert->show();
  EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
  EXPECT_TRUE(alert->tapButton("Follow"));
  EXPECT_EQ(alert->clickedButtonIndex(), 1);
  alert->show();
  alert->dismissWithClickedButtonIndex(0, true);
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"alert clicked 1", "alert didDismiss 1", "alert didDismiss 0"}));
  EXPECT_TRUE(AlertView::visibleAlerts().empty());

  auto login = std::make_shared<AlertView>();
  login->setAlertViewStyle(AlertView::LoginAndPasswordInput);
  login->setTextOfInput(1, "secret");
  EXPECT_EQ(login->numberOfTextInputs(), 2);
  EXPECT_TRUE(login->isInputSecure(1));
  EXPECT_EQ(login->textOfInput(1), "secret");
  EXPECT_EQ(login->textOfInput(4), "");
}

}  // namespace
}  // namespace platform::ui
