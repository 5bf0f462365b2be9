/*
 * Drives the lists tab with scripted status replies and checks both the requests it sends and the
 * rows it ends up with. A test usually starts with pick, which queues a reply, hands the screen a
 * list and waits for the load; later refreshes and older pages need their own reply queued first.
 * Tests that tap buttons or open the picker put the screen in a window before that. Theme and
 * orientation are set on the shell, ahead of the step that makes the screen take them up.
 */
#include <gtest/gtest.h>

#include "Classes/lists/ListsView.h"
#include "Classes/api/KWJSON.h"
#include "Classes/views/BundleImages.h"
#include "ListsTestSupport.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TestDriver.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

using Rows = std::vector<std::string>;
using platform::ui::IndexPath;

// Counts down from the newest id, the order in which the tab shows statuses: idsDown(1000, 99)
// runs from 1000 to 902. The count must not go past from + 1, as the unsigned ids would wrap
// round.
std::vector<std::uint64_t> idsDown(std::uint64_t from, int count) {
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < count; ++i) ids.push_back(from - static_cast<std::uint64_t>(i));
  return ids;
}

class ListsViewTest : public ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    screen = ListsView::create();
    screen->view();
  }
  void TearDown() override {
    // The screen goes first, while the shells it talks to are still there.
    screen.reset();
    ListScreenTest::TearDown();
  }
  void pick(const std::string& reply) {
    // Queued before the list is handed over, because that call starts the load.
    statuses.reply(reply);
    screen->getListStatuses(std::make_shared<ListItem>(
        KWJSON().objectWithString(listItemJSON(77, "news", "carol")).value()));
    settle(screen);
  }
  // Counts table rows, so a loaded list gives one more than its statuses, for Load More.
  int rows() { return screen->tableView->numberOfRowsInSection(0); }

  ScriptedReplies statuses{"/statuses.json"};
  std::shared_ptr<ListsView> screen;
};

TEST_F(ListsViewTest, APickedListLoadsWithItsOwnersNameAndNoSinceID) {
  EXPECT_TRUE(statuses.requests.empty()) << "nothing loads before a pick";
  pick(listJSON({30, 20, 10}));
  ASSERT_EQ(statuses.requests.size(), 1u);
  EXPECT_NE(statuses.requests[0].url.find("/1/carol/lists/77/statuses.json"), std::string::npos);
  // With no rows yet there is no newest id to start from.
  EXPECT_EQ(statuses.param(0, "since_id"), std::nullopt);
  EXPECT_EQ(statuses.param(0, "count"), "100");
  EXPECT_EQ(rowsOf(screen->filteredList), (Rows{"30", "20", "10"}));
  EXPECT_EQ(rows(), 4) << "the statuses and Load More";
  // Rows 0 to 2 are the statuses, which makes row 3 Load More.
  EXPECT_DOUBLE_EQ(screen->heightForRow(*screen->tableView, IndexPath::forRow(3, 0)), 60);
  EXPECT_EQ(screen->activeStatus, screen->filteredList[0]);
  for (const auto& status : screen->filteredList) EXPECT_TRUE(status->isRead());
  EXPECT_TRUE(shell.list.empty());
}

TEST_F(ListsViewTest, NinetyNineStatusesGoOnTopAndAHundredReplaceTheList) {
  pick(listJSON({30, 20, 10}));
  // Chooses status 20 on row 1, so that the refresh has a chosen row to move.
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(1, 0));
  auto shown = screen->activeStatus;
  // One short of the hundred asked for on the first load. Such a reply joins the rows already
  // there, 99 + 3 = 102, while a full hundred may have left a gap below it and takes their place.
  statuses.reply(listJSON(idsDown(1000, 99)));
  screen->doRefresh();
  settle(screen);
  EXPECT_EQ(statuses.param(1, "since_id"), "30");
  ASSERT_EQ(screen->filteredList.size(), 102u);
  // The new statuses fill rows 0 to 98, so the old top row, 30, is now at 99.
  EXPECT_EQ(screen->filteredList[99]->ID(), 30u);
  // The chosen row has moved down from 1 to 100, and the index has to follow it.
  EXPECT_EQ(screen->filteredList[static_cast<std::size_t>(screen->activeTweetIndex)], shown);
  EXPECT_DOUBLE_EQ(screen->tableView->contentOffset().y, 0);

  statuses.reply(listJSON(idsDown(5000, 100)));
  screen->doRefresh();
  settle(screen);
  ASSERT_EQ(screen->filteredList.size(), 100u);
  // A hundred ids down from 5000 end at 4901, with nothing of the old list below.
  EXPECT_EQ(screen->filteredList.back()->ID(), 4901u);
  // The chosen status is no longer in the list, so the index falls back to the first row although
  // the pane does not change.
  EXPECT_EQ(screen->activeTweetIndex, 0);
  EXPECT_EQ(screen->activeStatus, shown) << "the pane keeps the status it showed";
}

TEST_F(ListsViewTest, OlderPagesAskTwentyBelowTheOldestRow) {
  pick(listJSON({30, 20, 10}));
  statuses.reply(listJSON({9, 8}));
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(3, 0));
  settle(screen);
  // max_id includes the id it names, so asking for 10 again would repeat the oldest row; one less
  // gives 9.
  EXPECT_EQ(statuses.param(1, "max_id"), "9");
  EXPECT_EQ(statuses.param(1, "page"), "1");
  EXPECT_EQ(statuses.param(1, "count"), "20");
  EXPECT_EQ(rowsOf(screen->filteredList), (Rows{"30", "20", "10", "9", "8"}));
  EXPECT_EQ(rows(), 6);

  // A failed page leaves the five statuses and Load More as they were, and tells the user through
  // a notice.
  statuses.reply("{\"error\":\"x\"}", 502);
  screen->getOlderTweets();
  settle(screen);
  EXPECT_EQ(shell.notices.back(), "Error Loading tweets!");
  EXPECT_EQ(rows(), 6);
}

TEST_F(ListsViewTest, APullWithNoListChosenSendsNothingAndEndsAtOnce) {
  auto& table = *screen->tableView;
  table.beginDragging();
  // Pulls the table past its top edge and lets go, the gesture that asks for a refresh.
  table.dragTo({0, -95});
  table.endDragging(false);
  EXPECT_TRUE(statuses.requests.empty());
  EXPECT_FALSE(screen->isReloading());
  EXPECT_EQ(screen->PullRefreshNoTimeView->state(), PullHeaderNormal);
  EXPECT_FALSE(screen->refreshHeaderView) << "the lists tab has no last-refresh header";
  // An inset left above the table would hold the pull header open with no load to close it.
  EXPECT_DOUBLE_EQ(screen->tableView->contentInset().top, 0);
}

TEST_F(ListsViewTest, AccountChangesEmptyTheTabAndTheNextSelectionOpensThePicker) {
  pick(listJSON({30, 20}));
  screen->firstLaunch();
  EXPECT_FALSE(screen->popoverController) << "a list is shown: no picker";
  // Drops what the old account's list showed, after which firstLaunch has a reason to open the
  // picker.
  screen->changeAccounts();
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(screen->topView->isHidden());
  screen->setTheme();  // the lists button's image, as the tab shows it
  putOnScreen(*screen);
  screen->firstLaunch();
  ASSERT_TRUE(screen->popoverController->isPopoverVisible());
  EXPECT_EQ(screen->popoverController->popoverContentSize().width, 420);
  ASSERT_TRUE(ControlFinder::byImage(*window, "mylists.png").tap());
  EXPECT_FALSE(screen->popoverController->isPopoverVisible()) << "a second tap closes the picker";
}

// The picker is the screen's one popover: what closes the screen's popover closes the picker too.
TEST_F(ListsViewTest, ThePickerIsTheScreensOnePopover) {
  putOnScreen(*screen);
  screen->firstLaunch();
  // Kept apart from the screen's pointer, so the check looks at this same picker even if the
  // screen lets go of it.
  auto picker = screen->popoverController;
  ASSERT_TRUE(picker && picker->isPopoverVisible());
  screen->hideTopView();
  EXPECT_FALSE(picker->isPopoverVisible());
}

TEST_F(ListsViewTest, PhotosKeepTheirPortraitPlaceAndTweetPhotoIsAWebLink) {
  // Orientation 1 is landscape.
  shell.orientation = 1;
  pick(listJSON({30, 20}));
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(0, 0));
  const auto links = followPhotoLinks(*screen);
  EXPECT_EQ(links.photoAnchor, platform::ui::Rect(screen->view()->bounds().size.width - 105, 285, 5, 5))
      << "the portrait anchor in landscape too";
  EXPECT_EQ(links.tweetPhotoOpened, "browser:http://tweetphoto.com/123");
}

// The platform unloads the view of a screen off screen; the list picked stays, its statuses go.
TEST_F(ListsViewTest, AfterAnUnloadTheTabIsEmptyAndItsNextSelectionOpensThePicker) {
  pick(listJSON({30, 20}));
  // Holding the old table keeps its address in use, so the later comparison cannot mistake a new
  // table for it.
  const auto oldTable = screen->tableView;
  const auto picked = screen->theListItem;
  // The screen is in no window at this point, so the warning unloads its view.
  platform::ui::TestDriver::memoryWarning();
  ASSERT_FALSE(screen->isViewLoaded());
  EXPECT_FALSE(screen->tableView);
  EXPECT_TRUE(screen->filteredList.empty());

  screen->view();
  ASSERT_TRUE(screen->tableView);
  EXPECT_NE(screen->tableView, oldTable);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(screen->theListItem, picked);
  putOnScreen(*screen);
  screen->firstLaunch();
  ASSERT_TRUE(screen->popoverController && screen->popoverController->isPopoverVisible());

  // The picker is closed without a choice: the refresh below works from the list picked before the
  // unload.
  screen->popoverController->dismissPopoverAnimated(false);
  statuses.reply(listJSON({40}));
  screen->doRefresh();
  settle(screen);
  EXPECT_EQ(rowsOf(screen->filteredList), (Rows{"40"})) << "a refresh fills the new table";
  // One status and Load More.
  EXPECT_EQ(rows(), 2);
}

TEST_F(ListsViewTest, ItsToolbarIsTheListsButtonAndANewTweetWithoutFilterDraftsOrDelete) {
  // Appearing gives the lists button its image for the current theme, which is why the screen has
  // to appear again after the theme changes below.
  screen->viewWillAppear(false);
  pick(listJSON({30, 20}));
  EXPECT_EQ(viewsOfKind<platform::ui::SearchBar>(*screen->view()), 0) << "no filter bar";
  EXPECT_EQ(screen->draftsButton, nullptr);
  EXPECT_EQ(screen->markallbutton, nullptr);
  EXPECT_EQ(screen->stripButton(TimeLineView::kStripDeleteTag), nullptr);
  EXPECT_EQ(itemTitles(*screen->theToolBar), (Rows{"Reply", "Retweet", "Message", "Email", "Translate", "Conversation", "Hide"}));
  ASSERT_TRUE(screen->b1);
  EXPECT_EQ(screen->bookmarkButton->customView(), screen->b1) << "the lists button is the image button";
  EXPECT_TRUE(screen->b1->imageForState(0) == BundleImages::named("mylists.png"));
  shell.theme = 1;
  screen->viewWillAppear(false);
  EXPECT_TRUE(screen->b1->imageForState(0) == BundleImages::named("mylists2.png"));

  // A visible sheet goes before the picker opens.
  putOnScreen(*screen);
  // The retweet button acts on the chosen status, so a row is selected before it is tapped.
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(0, 0)));
  clock.advance(1);
  ASSERT_TRUE(ControlFinder::byImage(*window, "retweeticon2.png").tap());
  ASSERT_TRUE(screen->actionSheet && screen->actionSheet->isVisible());
  // A finger's tap outside the sheet only closes it: the picker is asked for while the sheet shows.
  screen->showTrends();
  EXPECT_FALSE(screen->actionSheet->isVisible());
  ASSERT_TRUE(screen->popoverController && screen->popoverController->isPopoverVisible());
  screen->popoverController->dismissPopoverAnimated(false);
  clock.advance(1);
  ASSERT_TRUE(ControlFinder::byImage(*window, "mylists2.png").tap());
  ASSERT_TRUE(screen->popoverController->isPopoverVisible()) << "the lists button opens the picker";
  screen->popoverController->dismissPopoverAnimated(false);

  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*screen->topToolBar, "Compose").tap());
  ASSERT_FALSE(shell.opened.empty());
  EXPECT_EQ(shell.opened.back(), "composer");
}

// Nothing on this tab's bars scrolls to the top, so the operation is asked for directly: a sheet that
// shows goes first, then the list shows its first row.
TEST_F(ListsViewTest, ScrollingToTheTopClosesAVisibleSheetFirst) {
  shell.theme = 1;
  screen->viewWillAppear(false);
  // Thirty rows make the table long enough to be scrolled away from the top.
  pick(listJSON(idsDown(500, 30)));
  putOnScreen(*screen);
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(0, 0)));
  clock.advance(1);
  ASSERT_TRUE(ControlFinder::byImage(*window, "retweeticon2.png").tap());
  ASSERT_TRUE(screen->actionSheet && screen->actionSheet->isVisible());
  // Moves off the first row, since a table already at 0 would pass the last check without any
  // scrolling.
  screen->tableView->setContentOffset({0, 600}, false);

  screen->scrollTableToTop();
  EXPECT_FALSE(screen->actionSheet->isVisible());
  EXPECT_DOUBLE_EQ(screen->tableView->contentOffset().y, 0);
}

TEST_F(ListsViewTest, ProfileMailAndFavouritesFollowTheTabsOwnRules) {
  shell.orientation = 1;
  pick(listJSON({30, 20}));
  putOnScreen(*screen);
  // The home cache holds the same status: a favourite made on this tab leaves it alone.
  shell.dbHandler().storeTweet(shell.username, *statusWithID(30));
  // Favourite requests go to another path than the list's statuses, so they get a script of their
  // own.
  ScriptedReplies toggles{"/favorites/"};
  toggles.reply(faveJSON(30, true));
  ASSERT_TRUE(ControlFinder::byImage(*window, "sideFaveButton2.png").tap());
  settle(screen);
  EXPECT_EQ(screen->activeStatus->isFave(), 1);
  // The favourite shows on the screen's own status, while the stored copy with the same id keeps
  // its 0.
  auto stored = shell.dbHandler().loadStoredTweets(shell.username);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->isFave(), 0) << "list statuses live in memory only";

  // Emptied so that the last entry can come from nothing but the tap that follows.
  shell.made.clear();
  ASSERT_TRUE(ControlFinder::byImage(*window, "pBack2.png").tap());
  ASSERT_FALSE(shell.made.empty());
  EXPECT_EQ(shell.made.back(), "profileNamed:bob") << "the author's profile by name";
  // A profile shown over the tab would cover the mail button tapped next.
  if (screen->modalViewController()) screen->dismissModalViewControllerAnimated(false);

  ASSERT_TRUE(ControlFinder::byImage(*window, "sideEmailButton2.png").tap());
  ASSERT_TRUE(screen->mailComposer);
  // The two escapes are Unicode's first strong isolate and its closing mark: they keep a name
  // written right to left from reordering the words around it.
  EXPECT_EQ(screen->mailComposer->subject(), "Tweet via \u2068bob\u2069");
}

TEST_F(ListsViewTest, GoldenAPickedListWithThePaneInEitherOrientation) {
  for (int orientation : {1, 0}) {
    const std::string golden = orientation == 1 ? "list-landscape-pane" : "list-portrait-pane";
    SCOPED_TRACE(golden);
    shell.orientation = orientation;
    // Replaces the screen from SetUp, and then the first pass's own, so that each picture starts
    // from a screen made under its orientation.
    screen = ListsView::create();
    screen->view();
    pick(listJSON({30, 20, 10}));
    EXPECT_TRUE(matchesGoldenWithFirstRowChosen(*screen, veltrin::testing::sourceDir() + "/tests/lists/golden", golden));
  }
}

}  // namespace
}  // namespace veltrin::testing
