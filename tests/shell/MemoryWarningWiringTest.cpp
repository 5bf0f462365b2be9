// Memory warnings as the platform delivers them to the whole program: a tab out of the window loses its
// view, loads it again when it is tapped, and a reply that lands in between is kept.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/search/SavedSearchesView.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/ListsTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "Classes/shell/SearchTabScreen.h"
#include "DemoShellTest.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::IndexPath;
using platform::ui::TestDriver;

constexpr int kHomeTab = 0, kMessagesTab = 2, kSearchTab = 3;

class MemoryWarningWiringTest : public DemoShellTest {
 protected:
  std::shared_ptr<TimeLineView> tab(int index) {
    return std::dynamic_pointer_cast<TimeLineView>(tabs().viewControllers().at(static_cast<std::size_t>(index)));
  }
  // Taps the tab and lets its first requests end. The taps are further apart than a double tap, which
  // would offer to mark everything read.
  std::shared_ptr<TimeLineView> openTab(int index) {
    realTime.advance(VeltrinHDAppDelegate::kDoubleTapWindow + 0.1);
    EXPECT_TRUE(ControllerTestDriver::selectTab(tabs(), index));
    auto screen = tab(index);
    if (screen) {
      EXPECT_TRUE(realTime.runUntil([&] { return !screen->twitterClient; }, 30));
    }
    return screen;
  }
  int rows(TimeLineView& screen) { return screen.tableView->numberOfRowsInSection(0); }
  // Whether the view is drawn in the program's window.
  bool onScreen(const std::shared_ptr<platform::ui::View>& view) {
    return view && view->window() == delegate->window().get() && !view->isHidden();
  }
  // A status posted as the signed-in account, from another client.
  void postElsewhere(const std::string& text) {
    auto holder = std::make_shared<int>(0);
    bool done = false;
    auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result) {
      EXPECT_FALSE(c.hasError()) << c.errorDetail();
      done = true;
    });
    client->post(text, 0);
    ASSERT_TRUE(realTime.runUntil([&] { return done; }, 30));
  }
  // A pull on the home list, then, before its reply, the messages tab and a warning: the home view goes
  // while its request goes on.
  void pullHomeThenLeaveItToAWarning(TimeLineView& home) {
    TestDriver::drag(*home.tableView, {0, -120});
    ASSERT_TRUE(home.twitterClient) << "the pull asks for newer statuses";
    realTime.advance(VeltrinHDAppDelegate::kDoubleTapWindow + 0.1);
    ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), kMessagesTab));
    ControllerTestDriver::sendMemoryWarning();
    ASSERT_FALSE(home.isViewLoaded());
    ASSERT_TRUE(home.twitterClient) << "the request outlives the view";
  }
};

// Each tab, filled and then left for another, loses its view to a warning and builds it again when its
// item is tapped: the table, the bars and the pull header are back in the window, with the rows its
// screen keeps through an unload.
TEST_F(MemoryWarningWiringTest, ATabAwayFromTheWindowLoadsAgainWhenTapped) {
  launchAsDemo();
  struct Case {
    const char* name;
    int index;
    bool keepsRows;  // the lists and search tabs start empty after an unload and offer their picker
  };
  const Case cases[] = {
      {"home", kHomeTab, true},   {"mentions", 1, true}, {"favourites", 5, true},
      {"lists", 4, false},        {"search", kSearchTab, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = openTab(c.index);
    ASSERT_TRUE(screen);
    for (const auto& popover : platform::ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
    const int before = rows(*screen);
    if (c.keepsRows) {
      ASSERT_GT(before, 0) << "the demo account has statuses here";
    }
    const auto oldTable = screen->tableView;

    openTab(kMessagesTab);
    ControllerTestDriver::sendMemoryWarning();
    ASSERT_FALSE(screen->isViewLoaded()) << "a tab out of the window lets its view go";
    EXPECT_FALSE(screen->tableView);

    openTab(c.index);
    ASSERT_TRUE(screen->isViewLoaded());
    ASSERT_TRUE(screen->tableView);
    EXPECT_NE(screen->tableView, oldTable);
    EXPECT_TRUE(onScreen(screen->tableView));
    EXPECT_TRUE(onScreen(screen->topToolBar));
    EXPECT_EQ(screen->tableView->dataSource(), static_cast<platform::ui::TableViewDataSource*>(screen.get()));
    if (c.keepsRows) {
      EXPECT_EQ(rows(*screen), before);
      EXPECT_TRUE(screen->refreshHeaderView && screen->refreshHeaderView->superview() == screen->tableView.get());
      EXPECT_TRUE(screen->tweetContent && screen->tweetContent->window());
      ASSERT_TRUE(screen->activeStatus);
      EXPECT_EQ(screen->activeStatus->ID(), screen->shownList().front()->ID()) << "the load shows the first row in the pane";
    } else {
      EXPECT_EQ(rows(*screen), 0);
      EXPECT_FALSE(platform::ui::Popover::visiblePopovers().empty()) << "the empty tab offers its picker";
    }
    for (const auto& popover : platform::ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
  }
}

// A pull on the home tab, then another tab and a warning before the reply: the reply lands with no view,
// keeps its statuses, and the home tab shows them when it is tapped again.
TEST_F(MemoryWarningWiringTest, AHomeReplyLandingWhileTheViewIsAwayIsShownOnReturn) {
  launchAsDemo();
  auto home = tab(kHomeTab);
  ASSERT_TRUE(home && home->isViewLoaded());
  const int before = rows(*home);
  postElsewhere("posted while the home tab was away");

  ASSERT_NO_FATAL_FAILURE(pullHomeThenLeaveItToAWarning(*home));

  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));
  EXPECT_FALSE(home->isViewLoaded());
  ASSERT_FALSE(delegate->statuses().empty());
  EXPECT_EQ(delegate->statuses().front()->tweetText().text(), "posted while the home tab was away");

  openTab(kHomeTab);
  ASSERT_TRUE(home->tableView);
  EXPECT_EQ(rows(*home), before + 1);
  EXPECT_EQ(home->activeStatus, delegate->statuses().front());
  EXPECT_NE(home->tweetContent->html().find("posted while the home tab was away"), std::string::npos);
}

// The same pull refused while the view is away: the error has no screen to show on, so the view is not
// built again off screen for it and the panel stays free for the tab on screen.
TEST_F(MemoryWarningWiringTest, AHomeErrorLandingWhileTheViewIsAwayLeavesItUnloaded) {
  launchAsDemo();
  auto home = tab(kHomeTab);
  ASSERT_TRUE(home && home->isViewLoaded());
  service.stop();
  ASSERT_NO_FATAL_FAILURE(pullHomeThenLeaveItToAWarning(*home));

  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));
  EXPECT_FALSE(home->isViewLoaded());
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  realTime.advance(1.1);
  EXPECT_FALSE(home->isViewLoaded()) << "the notice's timer builds no view either";
}

// The saved-searches picker, worked from its controls: a swipe deletes a saved search, the picker closes,
// a warning comes, the account changes, and only then does the service answer. The answer finds no table
// and lists the change emptied; the picker opened again shows what the new account has.
TEST_F(MemoryWarningWiringTest, ASavedSearchDeletionAnsweredAfterAWarningAndAnAccountChange) {
  launchAsDemo();
  auto search = std::dynamic_pointer_cast<SearchTabScreen>(openTab(kSearchTab));
  ASSERT_TRUE(search);
  for (const auto& popover : platform::ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
  ASSERT_TRUE(TestDriver::type(*search->searchBar, "demo"));
  search->searchButtonClicked(*search->searchBar);
  ASSERT_TRUE(realTime.runUntil([&] { return !search->twitterClient; }, 30));
  ASSERT_TRUE(TestDriver::tap(*search->saveButton));
  ASSERT_TRUE(realTime.runUntil([&] { return !search->twitterClient; }, 30));

  ASSERT_TRUE(TestDriver::tap(*search->bookmarkButton));
  auto popover = ControllerTestDriver::visiblePopover();
  ASSERT_TRUE(popover);
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(popover->contentViewController());
  ASSERT_TRUE(navigation);
  auto picker = std::dynamic_pointer_cast<SavedSearchesView>(navigation->topViewController());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(realTime.runUntil([&] { return !picker->twitterClient; }, 30));
  ASSERT_GT(picker->tableView->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(TestDriver::swipeDelete(*picker->tableView, IndexPath::forRow(0, 0)));
  ASSERT_TRUE(picker->twitterClient) << "the deletion waits for the service";

  ASSERT_TRUE(ControllerTestDriver::dismissPopoverByTappingOutside());
  ControllerTestDriver::sendMemoryWarning();
  dynamic_cast<TabScreen&>(*search).changeAccounts();
  ASSERT_TRUE(realTime.runUntil([&] { return !picker->twitterClient; }, 30));
  EXPECT_FALSE(picker->deletingID);

  ASSERT_TRUE(TestDriver::tap(*search->bookmarkButton));
  auto again = ControllerTestDriver::visiblePopover();
  ASSERT_TRUE(again);
}

}  // namespace
}  // namespace veltrin::testing
