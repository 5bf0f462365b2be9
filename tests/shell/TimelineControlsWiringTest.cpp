// The timelines' controls in the real program: a disabled bar item's button is dimmed and takes no tap,
// the home toolbar's buttons go off and on together,
// the portrait trash button follows the status in the pane, and the composer and the favourites star
// close what is open first, the shell's settings popover included.
#include <functional>

#include "Classes/compose/ComposeView.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/HomeTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "DemoShellTest.h"
#include "platform/display/BarPainter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::display::BarPainter;
using platform::ui::ActionSheet;
using platform::ui::IndexPath;
using platform::ui::Popover;
using platform::ui::TestDriver;

class TimelineControlsWiringTest : public DemoShellTest {
 protected:
  std::shared_ptr<FavoritesTabScreen> favouritesLoaded() {
    auto favourites = selectTab<FavoritesTabScreen>();
    if (!favourites) return nullptr;
    if (!realTime.runUntil([&] { return !favourites->twitterClient && !delegate->favorites().empty(); }, 30)) return nullptr;
    settleNotices();
    return favourites;
  }
  FoundControl control(const ControlFinder::Query& query) { return ControlFinder::find(*delegate->window(), query); }
  static ControlFinder::Query settingsIcon() { return ControlFinder::Query::image("settingsicon.png"); }
  static bool popoverShows() { return !Popover::visiblePopovers().empty(); }
  static bool sheetShows() { return !ActionSheet::visibleSheets().empty(); }
};

// While the favourites' settings popover is open its button is disabled: dimmed, and a tap on it does not
// toggle the popover away. A dismissal by a tap outside brings it back.
TEST_F(TimelineControlsWiringTest, ADisabledSettingsButtonIsDimmedAndTakesNoTap) {
  launchAsDemo();
  auto favourites = favouritesLoaded();
  ASSERT_NE(favourites, nullptr);
  ASSERT_TRUE(control(settingsIcon()).tap());
  ASSERT_EQ(Popover::visiblePopovers().size(), 1u);
  auto settings = Popover::visiblePopovers().front();
  EXPECT_FALSE(favourites->settingsButton->isEnabled());
  EXPECT_DOUBLE_EQ(BarPainter::customViewOpacity(*favourites->sb), 0.4);

  control(settingsIcon()).tap();
  EXPECT_TRUE(settings->isPopoverVisible()) << "the disabled button toggled the popover";

  ASSERT_TRUE(settings->tapOutside());
  EXPECT_TRUE(favourites->settingsButton->isEnabled());
  EXPECT_DOUBLE_EQ(BarPainter::customViewOpacity(*favourites->sb), 1);
  ASSERT_TRUE(control(settingsIcon()).tap());
  EXPECT_TRUE(popoverShows());
}

// In portrait the pane's trash button is live for the account's own status only: another's opens nothing.
TEST_F(TimelineControlsWiringTest, ThePortraitTrashButtonFollowsTheStatusInThePane) {
  launchAsDemo();
  ASSERT_EQ(delegate->getCurrentOrientation(), 0);
  auto home = tabScreen<HomeTabScreen>();
  const std::string me = service.demoAccounts().at(0).screenName;
  struct Case {
    const char* label;
    bool own;
  };
  for (const Case& c : {Case{"another's status", false}, Case{"own status", true}}) {
    SCOPED_TRACE(c.label);
    const int row = rowBy(delegate->statuses(), me, c.own);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(TestDriver::selectRow(*home->tableView, IndexPath::forRow(row, 0)));
    control(ControlFinder::Query::accessibilityLabel("Delete")).tap();
    ASSERT_EQ(sheetShows(), c.own);
    if (c.own) {
      EXPECT_EQ(ActionSheet::visibleSheets().front()->buttonTitles(), std::vector<std::string>{"Delete"});
      ActionSheet::visibleSheets().front()->tapOutside();
    }
  }
}

// The home toolbar's five buttons go off together and come back together; drafts stays as it is. An item
// that is off takes no tap.
TEST_F(TimelineControlsWiringTest, TheToolbarButtonsGoOffAndOnTogether) {
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  home->view();
  const std::vector<std::shared_ptr<platform::ui::BarButtonItem>> items = {
      home->newTweetButton, home->myprofileButton, home->settingsButton, home->accountsButton, home->markallbutton};
  for (const auto& item : items) ASSERT_NE(item, nullptr);
  home->disableButtons();
  for (const auto& item : items) EXPECT_FALSE(item->isEnabled());
  if (home->draftsButton) {
    EXPECT_TRUE(home->draftsButton->isEnabled());
  }
  control(ControlFinder::Query::accessibilityLabel("Compose")).tap();
  control(settingsIcon()).tap();
  EXPECT_EQ(home->modalViewController(), nullptr);
  EXPECT_FALSE(popoverShows());

  home->enableButtons();
  for (const auto& item : items) EXPECT_TRUE(item->isEnabled());
  ASSERT_TRUE(control(settingsIcon()).tap());
  EXPECT_TRUE(popoverShows());
}

// A new tweet from the mentions or the favourites closes the settings popover first (its toolbar takes
// taps through the popover); the favourites' settings button comes back with it.
TEST_F(TimelineControlsWiringTest, ANewTweetClosesTheSettingsPopoverFirst) {
  launchAsDemo();
  struct Case {
    const char* label;
    std::function<std::shared_ptr<TimeLineView>()> open;
  };
  const Case cases[] = {
      {"mentions", [&]() -> std::shared_ptr<TimeLineView> { return selectTab<MentionsTabScreen>(); }},
      {"favourites", [&]() -> std::shared_ptr<TimeLineView> { return favouritesLoaded(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto screen = c.open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(control(settingsIcon()).tap());
    ASSERT_TRUE(popoverShows());
    ASSERT_TRUE(control(ControlFinder::Query::accessibilityLabel("Compose")).tap());
    EXPECT_FALSE(popoverShows());
    auto composer = std::dynamic_pointer_cast<ComposeView>(screen->modalViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->delegate().lock().get(), dynamic_cast<ComposeViewDelegate*>(screen.get()));
    EXPECT_TRUE(screen->settingsButton->isEnabled());
    screen->dismissModalViewControllerAnimated(false);
  }
}

// The favourites' star (the side strip's, in landscape) closes the settings popover before it marks, and
// the settings button the popover disabled comes back.
TEST_F(TimelineControlsWiringTest, TheFavouritesStarClosesThePopoverFirst) {
  launchAsDemo();
  auto favourites = favouritesLoaded();
  ASSERT_NE(favourites, nullptr);
  platform::ui::ControllerTestDriver::rotate(platform::ui::Device::LandscapeLeft);
  ASSERT_EQ(delegate->getCurrentOrientation(), 1);
  ASSERT_TRUE(TestDriver::selectRow(*favourites->tableView, IndexPath::forRow(0, 0)));
  struct Case {
    const char* label;
    std::function<void()> open;
    bool (*shows)();
  };
  const Case cases[] = {
      {"settings popover", [&] { control(settingsIcon()).tap(); }, &TimelineControlsWiringTest::popoverShows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.open();
    ASSERT_TRUE(c.shows());
    // The popover lies over the strip, so the star's own action is sent as its button would send it.
    favourites->toggleFave();
    EXPECT_FALSE(c.shows());
    EXPECT_NE(favourites->twitterClient, nullptr) << "the star marks once the way is clear";
    ASSERT_TRUE(realTime.runUntil([&] { return !favourites->twitterClient; }, 30));
    settleNotices();
  }
  EXPECT_TRUE(favourites->settingsButton->isEnabled());
}

}  // namespace
}  // namespace veltrin::testing
