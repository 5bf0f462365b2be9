// Memory warnings as the platform delivers them to the whole program: a tab out of the window loses its
// view, loads it again when it is tapped, and a reply that lands in between is kept without building the
// view again off screen; the timers the view started end with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Classes/search/SavedSearchesView.h"
#include "Classes/search/TrendsViewController.h"
#include "Classes/services/InstaPaperClient.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/ListsTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "Classes/shell/SearchTabScreen.h"
#include "DemoShellTest.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TestDriver.h"
#include "support/CommandOutput.h"
#include "timeline/ScriptedReplies.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::IndexPath;
using platform::ui::TestDriver;
using platform::foundation::Value;

constexpr int kHomeTabIndex = 0, kMessagesTabIndex = 2, kSearchTabIndex = 3;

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
  // The messages tab, then a warning: the tab left goes with its view.
  void leaveToAWarning(platform::ui::ViewController& screen) {
    ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), kMessagesTabIndex));
    ControllerTestDriver::sendMemoryWarning();
    ASSERT_FALSE(screen.isViewLoaded());
  }
  // A pull on the list, then, before its reply, the messages tab and a warning: the view goes while its
  // request goes on.
  void pullThenLeaveItToAWarning(TimeLineView& screen) {
    TestDriver::drag(*screen.tableView, {0, -120});
    ASSERT_TRUE(screen.twitterClient) << "the pull asks for newer statuses";
    realTime.advance(VeltrinHDAppDelegate::kDoubleTapWindow + 0.1);
    leaveToAWarning(screen);
    ASSERT_TRUE(screen.twitterClient) << "the request outlives the view";
  }
  // The search tab, its picker closed, showing the results of `term`.
  std::shared_ptr<SearchTabScreen> searchTabShowing(const std::string& term) {
    auto search = std::dynamic_pointer_cast<SearchTabScreen>(openTab(kSearchTabIndex));
    if (!search) return nullptr;
    for (const auto& popover : platform::ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
    EXPECT_TRUE(TestDriver::type(*search->searchBar, term));
    search->searchBar->tapSearchButton();
    EXPECT_TRUE(realTime.runUntil([&] { return !search->twitterClient; }, 30));
    return search;
  }
  // The search tab with "demo" searched and saved.
  std::shared_ptr<SearchTabScreen> searchTabWithASavedSearch() {
    auto search = searchTabShowing("demo");
    if (!search) return nullptr;
    EXPECT_TRUE(TestDriver::tap(*search->saveButton));
    EXPECT_TRUE(realTime.runUntil([&] { return !search->twitterClient; }, 30));
    return search;
  }
  // The picker a toolbar button of the search tab opens.
  template <typename Picker>
  std::shared_ptr<Picker> openPicker(platform::ui::BarButtonItem& button) {
    if (!TestDriver::tap(button)) return nullptr;
    auto popover = ControllerTestDriver::visiblePopover();
    auto navigation =
        popover ? std::dynamic_pointer_cast<platform::ui::NavigationController>(popover->contentViewController()) : nullptr;
    return navigation ? std::dynamic_pointer_cast<Picker>(navigation->topViewController()) : nullptr;
  }
  std::shared_ptr<SavedSearchesView> openSavedSearches(SearchTabScreen& search) {
    return openPicker<SavedSearchesView>(*search.bookmarkButton);
  }
  // The account's saved searches as the service holds them.
  std::vector<std::string> savedAtTheService() {
    std::vector<std::string> queries;
    auto result = askTheService([](TwitterClient& client) { client.getSavedSearches(); });
    if (result && result->isArray())
      for (const auto& entry : *result->asArray())
        if (entry["query"].isString()) queries.push_back(*entry["query"].asString());
    return queries;
  }
  // Whether the service holds the status as one of the account's favourites.
  bool favouriteAtTheService(std::uint64_t statusID) {
    auto status = askTheService([&](TwitterClient& client) { client.getMessage(statusID); });
    return status && status->isDictionary() && (*status)["favorited"].boolValue();
  }
  // The statuses the account retweeted, newest first.
  std::vector<std::uint64_t> retweetedAtTheService() {
    std::vector<std::uint64_t> ids;
    auto result = askTheService([](TwitterClient& client) { client.getMyRetweets({}); });
    if (result && result->isArray())
      for (const auto& retweet : *result->asArray()) ids.push_back(retweet["retweeted_status"]["id"].unsignedLongLongValue());
    return ids;
  }
  // The addresses the account saved to the stand-in's read-later service named `readLater`, one a line.
  std::string savedLinksAtTheService(const std::string& readLater) {
    const std::string query = "select url from saved_links where service = '" + readLater + "' order by url";
    return commandOutput("sqlite3 '" + service.dataFolder() + "/data/service.db' \"" + query + "\" 2>&1");
  }
  // Waits until no request of the program is on the way.
  bool networkIdle() {
    return realTime.runUntil([] { return !platform::net::NetworkActivity::isActive(); }, 30);
  }
  // Landscape with the pane beside the list, where its side strip of buttons shows.
  void turnToTheSplitLandscape() {
    delegate->split = 1;
    platform::ui::ControllerTestDriver::rotate(platform::ui::Device::LandscapeLeft);
    ASSERT_EQ(delegate->getCurrentOrientation(), 1);
  }
  // Waits for the request in flight to answer: a request the screen starts after it is another.
  template <typename Screen>
  void waitForAnswer(Screen& screen) {
    const auto request = screen.twitterClient;
    ASSERT_TRUE(request);
    ASSERT_TRUE(realTime.runUntil([&] { return screen.twitterClient != request; }, 30));
  }
  static bool paneButtonTap(TimeLineView& screen, int tag) {
    auto* button = screen.stripButton(tag);
    return button && TestDriver::tap(*button) == button;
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
      {"home", kHomeTabIndex, true},   {"mentions", 1, true}, {"favourites", 5, true},
      {"lists", 4, false},        {"search", kSearchTabIndex, false},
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

    openTab(kMessagesTabIndex);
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
  auto home = tab(kHomeTabIndex);
  ASSERT_TRUE(home && home->isViewLoaded());
  const int before = rows(*home);
  postElsewhere("posted while the home tab was away");

  ASSERT_NO_FATAL_FAILURE(pullThenLeaveItToAWarning(*home));

  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));
  EXPECT_FALSE(home->isViewLoaded());
  ASSERT_FALSE(delegate->statuses().empty());
  EXPECT_EQ(delegate->statuses().front()->tweetText().text(), "posted while the home tab was away");

  openTab(kHomeTabIndex);
  ASSERT_TRUE(home->tableView);
  EXPECT_EQ(rows(*home), before + 1);
  EXPECT_EQ(home->activeStatus, delegate->statuses().front());
  EXPECT_NE(home->tweetContent->html().find("posted while the home tab was away"), std::string::npos);
}

// The same pull refused while the view is away: the error has no screen to show on, so the view is not
// built again off screen for it and the panel stays free for the tab on screen.
TEST_F(MemoryWarningWiringTest, AHomeErrorLandingWhileTheViewIsAwayLeavesItUnloaded) {
  launchAsDemo();
  auto home = tab(kHomeTabIndex);
  ASSERT_TRUE(home && home->isViewLoaded());
  service.stop();
  ASSERT_NO_FATAL_FAILURE(pullThenLeaveItToAWarning(*home));

  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));
  EXPECT_FALSE(home->isViewLoaded());
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  realTime.advance(1.1);
  EXPECT_FALSE(home->isViewLoaded()) << "the notice's timer builds no view either";
}

// The saved-searches picker, worked from its controls: a swipe deletes a saved search, the picker closes,
// warnings take its view, the account changes, and only then does the service answer. The answer finds no
// table and leaves the lists the change emptied; the picker opened again shows what the account has.
TEST_F(MemoryWarningWiringTest, ASavedSearchDeletionAnsweredAfterThePickersViewWentAndAnAccountChange) {
  launchAsDemo();
  auto search = searchTabWithASavedSearch();
  ASSERT_TRUE(search);
  auto picker = openSavedSearches(*search);
  ASSERT_TRUE(picker);
  ASSERT_TRUE(realTime.runUntil([&] { return !picker->twitterClient; }, 30));
  ASSERT_GT(picker->tableView->numberOfRowsInSection(0), 0);
  auto& saved = SearchAppServices::getDelegate()->savedSearches();
  ASSERT_FALSE(saved.empty());
  const std::string deleted = saved.front();
  ASSERT_TRUE(TestDriver::swipeDelete(*picker->tableView, IndexPath::forRow(0, 0)));
  ASSERT_TRUE(picker->twitterClient) << "the deletion waits for the service";

  ASSERT_TRUE(ControllerTestDriver::dismissPopoverByTappingOutside());
  // The navigation's view goes at the first warning; the picker's, then in no superview, at the next.
  ControllerTestDriver::sendMemoryWarning();
  ControllerTestDriver::sendMemoryWarning();
  ASSERT_FALSE(picker->isViewLoaded()) << "a closed picker kept its view";
  ASSERT_FALSE(picker->tableView);
  dynamic_cast<TabScreen&>(*search).changeAccounts();
  ASSERT_TRUE(saved.empty()) << "the change empties the lists";
  ASSERT_TRUE(picker->twitterClient) << "the deletion was answered before the change";

  ASSERT_TRUE(realTime.runUntil([&] { return !picker->twitterClient; }, 30));
  EXPECT_FALSE(picker->deletingID);
  EXPECT_FALSE(picker->isViewLoaded()) << "the answer built the view out of the window";
  EXPECT_TRUE(saved.empty()) << "the answer filled the emptied lists";
  const auto atTheService = savedAtTheService();
  EXPECT_EQ(std::find(atTheService.begin(), atTheService.end(), deleted), atTheService.end()) << "the deletion was lost";

  auto again = openSavedSearches(*search);
  ASSERT_TRUE(again);
  ASSERT_TRUE(realTime.runUntil([&] { return !again->twitterClient; }, 30));
  EXPECT_EQ(saved, atTheService);
  const auto rows = atTheService.empty() ? std::vector<std::string>{"No Saved Searches"} : atTheService;
  ASSERT_EQ(again->tableView->numberOfRowsInSection(0), static_cast<int>(rows.size()));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    auto cell = again->tableView->cellForRow(IndexPath::forRow(static_cast<int>(row), 0));
    ASSERT_TRUE(cell) << "row " << row << " is not drawn";
    EXPECT_EQ(cell->textLabel()->text(), rows[row]);
  }
}

// The favourites' first page asked by a pull and answered after the view went: the page is kept, the
// view is not built again off screen (whose load would ask for the page a second time), and the tab shows
// the page when it is tapped.
TEST_F(MemoryWarningWiringTest, AFavouritesPageAnsweredWhileTheViewIsAwayAsksNoSecondTime) {
  launchAsDemo();
  auto favourites = openTab(5);
  ASSERT_TRUE(favourites);
  ASSERT_FALSE(delegate->favorites().empty());
  settleNotices();
  ASSERT_NO_FATAL_FAILURE(pullThenLeaveItToAWarning(*favourites));

  ASSERT_NO_FATAL_FAILURE(waitForAnswer(*favourites));
  EXPECT_FALSE(favourites->twitterClient) << "the page was asked for a second time";
  EXPECT_FALSE(favourites->isViewLoaded()) << "the answer built the view out of the window";
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  const auto kept = delegate->favorites();
  ASSERT_FALSE(kept.empty());

  openTab(5);
  ASSERT_TRUE(favourites->tableView);
  EXPECT_TRUE(onScreen(favourites->tableView));
  EXPECT_GE(rows(*favourites), static_cast<int>(kept.size()));
}

// The pane's favourite, retweet and delete (the mentions' own deletion too), each answered after the
// view went: the answer keeps what it changed (the mark, the status gone) and touches no view; the tab
// tapped again shows it.
TEST_F(MemoryWarningWiringTest, APaneActionAnsweredWhileTheViewIsAwayKeepsItsResultAndBuildsNoView) {
  launchAsDemo();
  const std::string me = service.demoAccounts().at(0).screenName;
  // The mentions list holds one of the account's own statuses (not a retweet), the oldest the home list
  // shows (the home case deletes the newest).
  const auto& home = delegate->statuses();
  auto oldestOwn = std::find_if(home.rbegin(), home.rend(), [&](const auto& s) { return s->screenname().text() == me && !s->isRT(); });
  ASSERT_NE(oldestOwn, home.rend());
  ASSERT_NE(rowBy(home, me), static_cast<int>(home.rend() - oldestOwn) - 1) << "the demo account has two statuses";
  delegate->mentions().push_back(std::make_shared<MyStatus>(**oldestOwn));
  ASSERT_NO_FATAL_FAILURE(turnToTheSplitLandscape());
  auto gone = [](const TimelineList& list, const std::shared_ptr<MyStatus>& status) {
    EXPECT_EQ(std::find(list.begin(), list.end(), status), list.end()) << "the deleted status stays";
  };
  struct Case {
    const char* name;
    int index;
    bool own;           // the status is the account's own
    int stripButton;    // the pane's button
    const char* sheet;  // the sheet's button that sends the request, if the button opens a sheet
    std::function<void(const std::shared_ptr<MyStatus>& status, int faveBefore)> kept;
  };
  const Case cases[] = {
      {"favourite", kHomeTabIndex, false, TimeLineView::kStripFaveTag, nullptr,
       [](const std::shared_ptr<MyStatus>& status, int faveBefore) {
         EXPECT_NE(status->isFave() != 0, faveBefore != 0) << "the mark was not kept";
       }},
      {"retweet", kHomeTabIndex, false, 3, "Retweet", [](const std::shared_ptr<MyStatus>&, int) {}},
      {"delete", kHomeTabIndex, true, TimeLineView::kStripDeleteTag, "Delete",
       [&](const std::shared_ptr<MyStatus>& status, int) { gone(delegate->statuses(), status); }},
      {"mentions' delete", 1, true, TimeLineView::kStripDeleteTag, "Delete",
       [&](const std::shared_ptr<MyStatus>& status, int) { gone(delegate->mentions(), status); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = openTab(c.index);
    ASSERT_TRUE(screen);
    settleNotices();
    const int row = rowBy(screen->shownList(), me, c.own);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(TestDriver::selectRow(*screen->tableView, IndexPath::forRow(row, 0)));
    const auto status = screen->activeStatus;
    ASSERT_TRUE(status);
    const int faveBefore = status->isFave();
    ASSERT_TRUE(paneButtonTap(*screen, c.stripButton));
    if (c.sheet) {
      ASSERT_EQ(platform::ui::ActionSheet::visibleSheets().size(), 1u);
      ASSERT_TRUE(platform::ui::ActionSheet::visibleSheets().front()->tapButton(c.sheet));
    }
    ASSERT_NO_FATAL_FAILURE(leaveToAWarning(*screen));
    ASSERT_TRUE(screen->twitterClient) << "the request outlives the view";

    ASSERT_NO_FATAL_FAILURE(waitForAnswer(*screen));
    EXPECT_FALSE(screen->isViewLoaded()) << "the answer built the view out of the window";
    EXPECT_FALSE(screen->twitterClient);
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
    c.kept(status, faveBefore);

    openTab(c.index);
    ASSERT_TRUE(screen->tableView);
    EXPECT_TRUE(onScreen(screen->tableView));
    EXPECT_EQ(rows(*screen), static_cast<int>(screen->shownList().size()));
  }
}

// A refused favourite's error stays up two seconds; the view going before then takes the notice and its
// timer with it, so the timer builds no view when its time comes.
TEST_F(MemoryWarningWiringTest, AnAlertsTimerEndsWithTheView) {
  launchAsDemo();
  ASSERT_NO_FATAL_FAILURE(turnToTheSplitLandscape());
  auto home = tab(kHomeTabIndex);
  ASSERT_TRUE(home);
  ASSERT_TRUE(TestDriver::selectRow(*home->tableView, IndexPath::forRow(0, 0)));
  service.stop();
  ASSERT_TRUE(paneButtonTap(*home, TimeLineView::kStripFaveTag));
  ASSERT_NO_FATAL_FAILURE(waitForAnswer(*home));
  ASSERT_TRUE(home->alertTimer && home->alertTimer->isValid()) << "the refusal shows its error";

  ASSERT_NO_FATAL_FAILURE(leaveToAWarning(*home));
  realTime.advance(2.1);
  EXPECT_FALSE(home->isViewLoaded()) << "the alert's timer built the view out of the window";
}

// A row tapped in portrait scrolls to the middle 0.45 s later; the view going before then ends that timer,
// which would otherwise reach for the table that went with the view.
TEST_F(MemoryWarningWiringTest, TheRowScrollTimerEndsWithTheView) {
  launchAsDemo();
  ASSERT_EQ(delegate->getCurrentOrientation(), 0);
  struct Case {
    const char* name;
    int index;
    std::function<void(TimeLineView&)> fill;  // puts rows in the tab's list
  };
  const Case cases[] = {
      {"home", kHomeTabIndex, [](TimeLineView&) {}},
      {"favourites", 5, [](TimeLineView&) {}},
      {"search", kSearchTabIndex,
       [&](TimeLineView&) { ASSERT_TRUE(searchTabShowing("coffee")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = openTab(c.index);
    ASSERT_TRUE(screen);
    ASSERT_NO_FATAL_FAILURE(c.fill(*screen));
    settleNotices();
    ASSERT_GT(rows(*screen), 0);
    ASSERT_FALSE(screen->sliden);
    ASSERT_TRUE(TestDriver::selectRow(*screen->tableView, IndexPath::forRow(0, 0)));
    ASSERT_TRUE(screen->scrollTimer && screen->scrollTimer->isValid()) << "the tap scrolls its row to the middle";

    ASSERT_NO_FATAL_FAILURE(leaveToAWarning(*screen));
    ASSERT_FALSE(screen->scrollTimer && screen->scrollTimer->isValid()) << "the timer outlives the view";
    realTime.advance(1);
    EXPECT_FALSE(screen->isViewLoaded());
  }
}

// A home refresh that asked for an overlap status runs on through an unload and a load: the load keeps
// the refresh's gap state, so the answer puts the gap row below the new statuses.
TEST_F(MemoryWarningWiringTest, AHomeRefreshRunningThroughAnUnloadKeepsItsGapRow) {
  launchAsDemo();
  auto home = tab(kHomeTabIndex);
  ASSERT_TRUE(home && home->isViewLoaded());
  ASSERT_GE(delegate->statuses().size(), 2u);
  // A page of two: three new statuses leave a hole between the newest two and the old top.
  delegate->tweetsToLoad = 2;
  for (const char* text : {"first of three", "second of three", "third of three"}) postElsewhere(text);

  ASSERT_NO_FATAL_FAILURE(pullThenLeaveItToAWarning(*home));
  ASSERT_TRUE(home->detectingGap) << "the refresh asks for an overlap status";
  ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), kHomeTabIndex));
  ASSERT_TRUE(home->isViewLoaded());
  ASSERT_TRUE(home->twitterClient) << "the refresh answered before the load";

  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));
  const auto& list = delegate->statuses();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0]->tweetText().text(), "third of three");
  EXPECT_TRUE(TimeLineView::isGap(*list[1])) << "the gap row was lost";
  EXPECT_EQ(rows(*home), static_cast<int>(list.size()));
}

// The search tab's save and user lookup go on through an unload: the save reaches the service and the
// saved searches, the lookup ends with its answer, and neither builds the view again nor shows anything
// over the tab the person is on.
TEST_F(MemoryWarningWiringTest, ASearchSaveOrLookupOutlivesAnUnload) {
  launchAsDemo();
  const std::string someone = service.demoAccounts().at(1).screenName;
  struct Case {
    const char* name;
    const char* text;  // typed in the search bar before the button
    std::function<platform::ui::BarButtonItem&(SearchTabScreen&)> button;
    std::function<void()> kept;
  };
  const Case cases[] = {
      {"save", "demo", [](SearchTabScreen& s) -> platform::ui::BarButtonItem& { return *s.saveButton; },
       [&] {
         const auto saved = savedAtTheService();
         EXPECT_NE(std::find(saved.begin(), saved.end(), "demo"), saved.end()) << "the save was lost";
       }},
      {"lookup", someone.c_str(), [](SearchTabScreen& s) -> platform::ui::BarButtonItem& { return *s.findUserButton; },
       [] { EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto search = searchTabShowing(c.text);
    ASSERT_TRUE(search);
    settleNotices();
    ASSERT_TRUE(TestDriver::tap(c.button(*search)));
    ASSERT_NO_FATAL_FAILURE(leaveToAWarning(*search));
    ASSERT_TRUE(search->twitterClient) << "the request outlives the view";

    ASSERT_NO_FATAL_FAILURE(waitForAnswer(*search));
    EXPECT_FALSE(search->isViewLoaded()) << "the answer built the view out of the window";
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
    EXPECT_FALSE(search->modalViewController()) << "a profile opened over a tab that is not shown";
    c.kept();
  }
}

// The saved-searches picker asks for the list, its popover closes and its view goes (the navigation's at
// the first warning, the picker's, then in no superview, at the next): the answer fills the lists without
// building the picker's view again off screen, and the picker opened again shows them with no request.
TEST_F(MemoryWarningWiringTest, TheSavedSearchesAnsweredAfterThePickersViewWentBuildNoView) {
  launchAsDemo();
  auto search = searchTabWithASavedSearch();
  ASSERT_TRUE(search);
  settleNotices();
  auto picker = openSavedSearches(*search);
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->twitterClient) << "the picker asks for the whole list once";
  ASSERT_TRUE(ControllerTestDriver::dismissPopoverByTappingOutside());
  ControllerTestDriver::sendMemoryWarning();
  ControllerTestDriver::sendMemoryWarning();
  ASSERT_FALSE(picker->isViewLoaded()) << "a picker in no window keeps its view";
  ASSERT_TRUE(picker->twitterClient);

  ASSERT_NO_FATAL_FAILURE(waitForAnswer(*picker));
  EXPECT_FALSE(picker->isViewLoaded()) << "the answer built the view out of the window";
  EXPECT_FALSE(picker->twitterClient);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  const auto& saved = delegate->savedSearches();
  ASSERT_NE(std::find(saved.begin(), saved.end(), "demo"), saved.end()) << "the answer filled no list";

  auto shown = openSavedSearches(*search);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown->twitterClient) << "the lists were asked for again";
  EXPECT_EQ(shown->tableView->numberOfRowsInSection(0), static_cast<int>(saved.size()));
}

// The trends picker asks for the trends, its popover closes and warnings take its view before the answer:
// the answer fills the names without building the view again off screen (whose load would ask a second
// time, the names being empty still), and the picker opened again lists them with no request.
TEST_F(MemoryWarningWiringTest, TrendsAnsweredAfterThePickersViewWentAskOnceAndBuildNoView) {
  launchAsDemo();
  auto search = std::dynamic_pointer_cast<SearchTabScreen>(openTab(kSearchTabIndex));
  ASSERT_TRUE(search);
  for (const auto& popover : platform::ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
  settleNotices();
  auto& names = SearchAppServices::getDelegate()->trends();
  ASSERT_TRUE(names.empty());
  auto picker = openPicker<TrendsViewController>(*search->trendsButton);
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->requests.size(), 1u) << "the picker asks for the trends";
  const auto request = picker->requests.front();
  ASSERT_TRUE(ControllerTestDriver::dismissPopoverByTappingOutside());
  ControllerTestDriver::sendMemoryWarning();
  ControllerTestDriver::sendMemoryWarning();
  ASSERT_FALSE(picker->isViewLoaded()) << "a closed picker kept its view";

  ASSERT_TRUE(realTime.runUntil([&] { return picker->requests.empty() || picker->requests.front() != request; }, 30));
  EXPECT_FALSE(picker->isViewLoaded()) << "the answer built the view out of the window";
  EXPECT_TRUE(picker->requests.empty()) << "the trends were asked for a second time";
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  ASSERT_FALSE(names.empty()) << "the answer filled no names";

  auto shown = openPicker<TrendsViewController>(*search->trendsButton);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->requests.empty()) << "the trends were asked for again";
  ASSERT_EQ(shown->tableView->numberOfRowsInSection(0), static_cast<int>(names.size()));
  auto first = shown->tableView->cellForRow(IndexPath::forRow(0, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->textLabel()->text(), names.front());
}

// The home pane's read-later save and long-text fetch, each answered after the tab was left and a warning
// took its view: the answer keeps what it brought (the link saved at the service, the full text) and
// builds no view, so the pane is not reset, no refresh starts and no notice holds the panel.
TEST_F(MemoryWarningWiringTest, AHomeReadLaterOrLongTextAnsweredWhileTheViewIsAwayBuildsNoView) {
  launchAsDemo();
  const auto& demo = service.demoAccounts().at(0);
  defaults().setObject(Value(demo.screenName), InstaPaperClient::kLoginKey);
  defaults().setObject(Value(demo.password), InstaPaperClient::kPasswordKey);
  defaults().setInteger(0, SettingsKeys::ReadLaterMenu);
  ScriptedReplies longText{"/api_read/"};
  const std::string fullText = "The whole story, told at length";
  longText.fallback = "<twitlonger><post><content>" + fullText + "</content></post></twitlonger>";
  const std::string page = "http://pages.test/worth-reading";
  const std::string more = "http://tl.gd/abc123";
  postElsewhere("read later " + page + " and the rest at " + more);
  auto home = tab(kHomeTabIndex);
  ASSERT_TRUE(home && home->isViewLoaded());
  TestDriver::drag(*home->tableView, {0, -120});
  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));

  struct Case {
    const char* name;
    std::string link;   // followed in the pane's page
    const char* sheet;  // the read-later sheet's button, if the link opens the sheet
    std::function<bool()> waiting;
    std::function<void()> kept;
  };
  const Case cases[] = {
      {"read later", page, "Instapaper", [&] { return home->instaClient != nullptr; },
       [&] { EXPECT_EQ(savedLinksAtTheService("instapaper"), page) << "the save was lost"; }},
      {"long text", more, nullptr, [&] { return home->twitLongerClient != nullptr; },
       [&] { EXPECT_EQ(home->twitLongerContent, fullText) << "the full text was lost"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(openTab(kHomeTabIndex));
    settleNotices();
    ASSERT_NE(delegate->statuses().front()->tweetText().text().find(more), std::string::npos);
    ASSERT_TRUE(TestDriver::selectRow(*home->tableView, IndexPath::forRow(0, 0)));
    ASSERT_TRUE(ControllerTestDriver::activateLink(*home->tweetContent, c.link));
    if (c.sheet) {
      ASSERT_TRUE(ControllerTestDriver::answerSheet(c.sheet));
    }
    ASSERT_TRUE(c.waiting()) << "the link asks nothing of the service";
    ASSERT_NO_FATAL_FAILURE(leaveToAWarning(*home));

    ASSERT_TRUE(realTime.runUntil([&] { return !c.waiting(); }, 30));
    EXPECT_FALSE(home->isViewLoaded()) << "the answer built the view out of the window";
    EXPECT_FALSE(home->twitterClient) << "the answer started a refresh";
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
    c.kept();
    realTime.advance(1.1);
    EXPECT_FALSE(home->isViewLoaded());
  }
}

// The search pane's favourite and retweet, each answered after the tab was left and a warning took its
// view: unloading the tab cancels neither, the service holds the favourite or the retweet and the result
// keeps its mark; no view is built and no notice goes up. The tab tapped again works on its new view.
TEST_F(MemoryWarningWiringTest, ASearchPaneActionAnsweredWhileTheViewIsAwayFinishesAndKeepsItsResult) {
  launchAsDemo();
  const std::string me = service.demoAccounts().at(0).screenName;
  ASSERT_NO_FATAL_FAILURE(turnToTheSplitLandscape());
  struct Case {
    const char* name;
    int stripButton;    // the pane's button
    const char* sheet;  // the sheet's button that sends the request, if the button opens a sheet
    std::function<void(const SearchItem& result, bool faveBefore)> kept;
  };
  const Case cases[] = {
      {"favourite", TimeLineView::kStripFaveTag, nullptr,
       [&](const SearchItem& result, bool faveBefore) {
         EXPECT_NE(result.isFave(), faveBefore) << "the result's mark was not kept";
         EXPECT_TRUE(favouriteAtTheService(result.ID())) << "the favourite did not reach the service";
       }},
      {"retweet", 3, "Retweet",
       [&](const SearchItem& result, bool) {
         const auto retweeted = retweetedAtTheService();
         EXPECT_NE(std::find(retweeted.begin(), retweeted.end(), result.ID()), retweeted.end())
             << "the retweet did not reach the service";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto search = searchTabShowing("coffee");
    ASSERT_TRUE(search);
    settleNotices();
    // Someone else's result that the account has neither marked nor retweeted.
    const auto retweeted = retweetedAtTheService();
    const auto& results = search->searchResults;
    auto chosen = std::find_if(results.begin(), results.end(), [&](const auto& r) {
      return r->screenname().text() != me && !r->isFave() &&
             std::find(retweeted.begin(), retweeted.end(), r->ID()) == retweeted.end();
    });
    ASSERT_NE(chosen, results.end());
    ASSERT_TRUE(TestDriver::selectRow(*search->tableView, IndexPath::forRow(static_cast<int>(chosen - results.begin()), 0)));
    const auto result = search->activeResult;
    ASSERT_TRUE(result);
    const bool faveBefore = result->isFave();
    ASSERT_TRUE(paneButtonTap(*search, c.stripButton));
    if (c.sheet) {
      ASSERT_TRUE(ControllerTestDriver::answerSheet(c.sheet));
    }
    ASSERT_TRUE(search->pane && search->pane->twitterClient) << "the pane asks nothing of the service";
    ASSERT_NO_FATAL_FAILURE(leaveToAWarning(*search));

    ASSERT_TRUE(networkIdle());
    EXPECT_FALSE(search->isViewLoaded()) << "the answer built the view out of the window";
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
    c.kept(*result, faveBefore);
    realTime.advance(2.1);
    EXPECT_FALSE(search->isViewLoaded());
  }
}

}  // namespace
}  // namespace veltrin::testing
