/*
 * Runs the favourites screen against scripted service replies and compares what must agree: the
 * shared list, the table's row count, the stored favourites and the page number. A test queues a
 * reply in pages or toggles, triggers the request by loading, tapping or refreshing, and calls
 * settle before it looks at the result. A first page with favourites replaces the list and an
 * older one is added to its end; the table counts one row more than the list while Load More is
 * shown.
 */
#include <gtest/gtest.h>

#include "platform/ui/TabBarItem.h"

#include "Classes/variants/FavoritesView.h"
#include "Classes/views/BundleImages.h"
#include "VariantsTestSupport.h"
#include "support/GoldenImage.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

using Rows = std::vector<std::string>;
using platform::foundation::UserDefaults;
using platform::ui::IndexPath;
using platform::ui::Rect;

class FavoritesViewTest : public ScreenTestBase {
 protected:
  void TearDown() override {
    // The screen is released while the base's shell and other support objects are still in place.
    screen.reset();
    ScreenTestBase::TearDown();
  }
  // Loads the view, which asks for the first page, and answers it.
  void load(const std::string& firstPage) {
    // Queued before view(), because loading the view already sends the request this reply is meant
    // for.
    pages.reply(firstPage);
    screen = FavoritesView::create();
    screen->view();
    settle();
  }
  void settle() { ScreenTestBase::settle(screen); }
  int rows() { return screen->tableView->numberOfRowsInSection(0); }
  void tapLoadMore() {
    // Rows count from zero, so the list's size is the index of the row after the last favourite:
    // with three favourites, Load More is row 3. This holds only while that row is shown.
    screen->didSelectRow(*screen->tableView, IndexPath::forRow(static_cast<int>(variants.faveList.size()), 0));
    settle();
  }
  Rows storedRows() {
    Rows rows;
    // Reads the database and not the list in memory, so a test can tell what was cached from what
    // is merely displayed.
    for (const auto& status : shell.dbHandler().loadStoredFaves(shell.username)) rows.push_back(std::to_string(status->ID()));
    return rows;
  }
  std::string pageAsked(std::size_t index) { return pages.param(index, "page").value_or("?"); }

  ScriptedReplies pages{"/favorites.json"};
  // Un-favourite requests go to paths such as /favorites/destroy/70.json, which do not contain
  // "/favorites.json"; the two scripts therefore keep page and toggle requests apart.
  ScriptedReplies toggles{"/favorites/"};
  std::shared_ptr<FavoritesView> screen;
};

TEST_F(FavoritesViewTest, PagesFollowOneAnotherUntilAnEmptyOneRemovesLoadMore) {
  load(faveListJSON({90, 80, 70}));
  ASSERT_EQ(pages.requests.size(), 1u);
  EXPECT_EQ(pages.param(0, "id"), "alice");
  EXPECT_EQ(pageAsked(0), "1");
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"90", "80", "70"}));
  EXPECT_EQ(rows(), 4) << "three favourites and Load More";
  EXPECT_DOUBLE_EQ(screen->heightForRow(*screen->tableView, IndexPath::forRow(3, 0)), 60);
  auto cell = screen->cellForRow(*screen->tableView, IndexPath::forRow(3, 0));
  EXPECT_EQ(cell->reuseIdentifier(), "loadcell");
  EXPECT_EQ(screen->lm->text(), "Load More");
  EXPECT_EQ(storedRows(), (Rows{"90", "80", "70"}));
  // Favourites arrive already read, since this screen has no unread state to show.
  for (const auto& status : variants.faveList) EXPECT_TRUE(status->isRead());

  pages.reply(faveListJSON({60, 50}));
  tapLoadMore();
  EXPECT_EQ(pageAsked(1), "2");
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"90", "80", "70", "60", "50"}));
  EXPECT_EQ(rows(), 6);
  EXPECT_EQ(storedRows(), (Rows{"90", "80", "70"})) << "older pages are not stored";

  pages.reply("[]");
  tapLoadMore();
  EXPECT_EQ(pageAsked(2), "3");
  // The empty third page adds nothing and clears hasMore, so the six rows (five favourites and
  // Load More) become five. The page number still moves on to 3, as the request itself succeeded.
  EXPECT_EQ(rows(), 5) << "the Load More row left";
  EXPECT_FALSE(screen->hasMore);
  EXPECT_EQ(screen->page, 3);

  // A new first page shrinks the list back and brings Load More again; the pane keeps its tweet.
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(4, 0));
  // Row 4 is tweet 50, which the next first page does not contain. The pane must go on showing
  // this same object.
  auto shown = screen->activeStatus;
  pages.reply(faveListJSON({95, 90}));
  screen->getTimeline();
  settle();
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"95", "90"}));
  EXPECT_EQ(rows(), 3);
  // The list now has two favourites, so the old index 4 would point past its end; the index starts
  // over at 0 although the pane's tweet is no longer in the list.
  EXPECT_EQ(screen->activeTweetIndex, 0);
  EXPECT_EQ(screen->activeStatus, shown);
}

TEST_F(FavoritesViewTest, FailedPagesTakeTheirPageNumberBack) {
  load(faveListJSON({90, 80}));
  pages.reply(faveListJSON({70}));
  tapLoadMore();
  pages.reply(faveListJSON({60}));
  tapLoadMore();
  // Loading gave page 1 and the two taps 2 and 3; the failures below are measured against this 3.
  ASSERT_EQ(screen->page, 3);

  pages.reply("{\"error\":\"down\"}", 500);
  tapLoadMore();
  // A 500 gives the general notice and leaves out the service's own text, "down"; the 403 further
  // on shows the text it was sent.
  EXPECT_EQ(shell.notices.back(), "Error Loading tweets!");
  EXPECT_EQ(screen->page, 3);
  EXPECT_EQ(rows(), 5) << "the Load More row stays";
  EXPECT_FALSE(screen->loadingmore->isAnimating());

  pages.reply("{\"error\":\"Not allowed\"}", 403);
  screen->getTimeline();
  settle();
  EXPECT_EQ(shell.notices.back(), "Not allowed");
  EXPECT_EQ(screen->page, 3) << "a failed first page goes back to the page shown";
  pages.reply("{\"not\":\"a list\"}");
  tapLoadMore();
  // The refused request for page 1 left the number at 3, so the next tap asks for 4. A reply that
  // is no list counts as a failure too and brings the number back to 3 again.
  EXPECT_EQ(pageAsked(pages.requests.size() - 1), "4");
  EXPECT_EQ(screen->page, 3);
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"90", "80", "70", "60"}));
}

TEST_F(FavoritesViewTest, AnEmptyFirstPageKeepsTheTableInStepWithItsRows) {
  // An account without favourites: no rows at all, not even Load More.
  load("[]");
  // hasMore alone does not make a row: with an empty list the table counts none, even while the
  // flag is set.
  EXPECT_TRUE(screen->hasMore);
  EXPECT_EQ(rows(), 0);

  // Favourites shown without Load More; an empty first page brings the row back and the table counts it.
  pages.reply(faveListJSON({90, 80}));
  screen->getTimeline();
  settle();
  pages.reply("[]");
  tapLoadMore();
  ASSERT_FALSE(screen->hasMore);
  ASSERT_EQ(rows(), 2);
  pages.reply("[]");
  screen->getTimeline();
  settle();
  EXPECT_TRUE(screen->hasMore);
  // The empty first page left the two favourites in place and set hasMore again, which makes 2 + 1
  // rows. The table must have been told, or its next batch update would start from a stale count
  // of 2.
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3);
  // A later batch update still passes the table's check.
  pages.reply(faveListJSON({60}));
  EXPECT_NO_THROW(tapLoadMore());
  EXPECT_EQ(rows(), 4);
}

TEST_F(FavoritesViewTest, UnfavouritingFromThePaneRemovesRowAndCacheOnceConfirmed) {
  shell.orientation = 1;
  load(faveListJSON({90, 80, 70}));
  putOnScreen(*screen);
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(2, 0)));
  // Looks the button up anew at each call, so it reports the image shown at that moment.
  const auto star = [&] { return screen->stripButton(TimeLineView::kStripFaveTag)->imageForState(0); };
  toggles.reply("{\"error\":\"busy\"}", 403);
  ASSERT_TRUE(ControlFinder::byImage(*window, "sideIsFavedButton2.png").tap()) << "the pane's star";
  settle();
  EXPECT_EQ(shell.notices.back(), "busy");
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"90", "80", "70"}));
  EXPECT_EQ(screen->activeStatus->isFave(), 1);
  EXPECT_TRUE(star() == BundleImages::named("sideIsFavedButton2.png")) << "a refusal keeps the favourite star";

  toggles.reply(faveJSON(70, false));
  ASSERT_TRUE(ControlFinder::byImage(*window, "sideIsFavedButton2.png").tap());
  settle();
  // One request was refused and one confirmed; the second is the one whose URL is checked.
  ASSERT_EQ(toggles.requests.size(), 2u);
  EXPECT_NE(toggles.requests[1].url.find("/favorites/destroy/70.json"), std::string::npos);
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"90", "80"}));
  EXPECT_EQ(storedRows(), (Rows{"90", "80"}));
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(screen->activeStatus->ID(), 90u) << "the first favourite fills the pane";
  // Index 2 was the removed row and now lies one past the last favourite, while the pane shows the
  // favourite at index 0.
  EXPECT_EQ(screen->activeTweetIndex, 2) << "the buttons step from where they were";
}

// Another row chosen while the service answers an un-favourite: the status asked for leaves, list and
// cache; the chosen one stays, in the pane.
TEST_F(FavoritesViewTest, AnUnfavouriteAnswerRemovesTheStatusItWasAskedFor) {
  shell.orientation = 1;
  load(faveListJSON({90, 80, 70}));
  putOnScreen(*screen);
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(2, 0)));
  toggles.reply(faveJSON(70, false));
  ASSERT_TRUE(ControlFinder::byImage(*window, "sideIsFavedButton2.png").tap()) << "the pane's star";
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(0, 0)));
  // The answer is handled only here, after the selection has moved from 70 to 90; removing
  // whatever is active by then would take out the wrong favourite.
  settle();
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"90", "80"}));
  EXPECT_EQ(storedRows(), (Rows{"90", "80"}));
  ASSERT_TRUE(screen->activeStatus);
  EXPECT_EQ(screen->activeStatus->ID(), 90u);
  EXPECT_EQ(screen->activeStatus->isFave(), 1);
}

TEST_F(FavoritesViewTest, AStatusShownFromTheConversationStaysAsItWasRead) {
  load(faveListJSON({90, 80}));
  // Cleared first, so that the later check shows that setThreadStatus puts no badge there.
  screen->tabBarItem()->setBadgeValue(std::nullopt);
  auto fromThread = statusWithID(60);
  shell.dbHandler().storeTweet(shell.username, *fromThread);
  screen->setThreadStatus(fromThread);
  EXPECT_EQ(screen->activeStatus, fromThread);
  EXPECT_FALSE(fromThread->isRead()) << "favourites have no unread state";
  EXPECT_EQ(screen->tabBarItem()->badgeValue(), std::nullopt);
  for (const auto& status : shell.dbHandler().loadStoredTweets(shell.username)) EXPECT_FALSE(status->isRead());
}

TEST_F(FavoritesViewTest, UnfavouritingFromARowAndTheLastOneLeavingWithLoadMore) {
  load(faveListJSON({90}));
  ASSERT_EQ(rows(), 2);
  putOnScreen(*screen);
  // The row's reply button and the favourite choice on the sheet it opens.
  auto tapRowSheet = [&](const std::string& title) {
    auto cell = screen->tableView->cellForRow(IndexPath::forRow(0, 0));
    // The taps depend on each other: the sheet exists only after the reply button was tapped, and
    // && stops at the first step that fails.
    return cell && ControlFinder::byImage(*cell, "reply2.png").tap() && ControlFinder::byTitle(*window, title).tap();
  };
  // Un-favouriting a tweet that is not a favourite makes it one and keeps it.
  toggles.reply(faveJSON(90, true));
  // The reply decides, not the title tapped: it says 90 is a favourite, so the row stays.
  ASSERT_TRUE(tapRowSheet("UnFavorite"));
  settle();
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"90"}));

  toggles.reply(faveJSON(90, false));
  EXPECT_NO_THROW({
    ASSERT_TRUE(tapRowSheet("UnFavorite"));
    settle();
  });
  EXPECT_TRUE(variants.faveList.empty());
  // Two rows have to go for one removed status, because an empty list shows no Load More; deleting
  // just one would leave the table at 1 against a count of 0.
  EXPECT_EQ(rows(), 0) << "the favourite and Load More left in one update";
  EXPECT_TRUE(storedRows().empty());
}

TEST_F(FavoritesViewTest, NoPageIsAskedForWithoutAnAccount) {
  // Must be empty before the view is created, since loading the view would otherwise ask for the
  // first page.
  shell.username.clear();
  screen = FavoritesView::create();
  screen->view();
  screen->getTimeline();
  screen->getOlderTweets();
  EXPECT_TRUE(pages.requests.empty());
}

TEST_F(FavoritesViewTest, ADragKeepsNoPositionAndTheAccountsIconTakesTheOtherLook) {
  std::vector<std::uint64_t> ids;
  for (std::uint64_t id = 90; id > 60; --id) ids.push_back(id);
  load(faveListJSON(ids));
  platform::ui::TestDriver::drag(*screen->tableView, {0, 300});
  EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey("lastFAVERowVisited_alice").type(),
            platform::foundation::Value::Type::Null)
      << "only leaving the screen keeps the position";
  for (int theme : {0, 1}) {
    shell.theme = theme;
    // The theme is read again each time the screen appears, so the same screen can change its icon
    // without being rebuilt.
    screen->viewWillAppear(false);
    EXPECT_TRUE(screen->ab->imageForState(0) == BundleImages::named(theme ? "accountsicon.png" : "accountsicon2.png"));
  }
}

TEST_F(FavoritesViewTest, TheOffsetIsAnIntegerRestoredOnlyWhenTheViewLoads) {
  UserDefaults::standardUserDefaults().setInteger(1000000, "lastFAVERowVisited_alice");
  load(faveListJSON({90, 80}));
  // The stored 1000000 lies far beyond two favourites, so the offset is limited to what the table
  // can scroll to.
  EXPECT_DOUBLE_EQ(screen->tableView->contentOffset().y, 44);
  screen->tableView->setContentOffset({0, 12.75}, false);
  screen->viewWillDisappear(false);
  auto stored = UserDefaults::standardUserDefaults().objectForKey("lastFAVERowVisited_alice");
  // The fraction is dropped on saving: 12.75 is stored as 12.
  EXPECT_EQ(stored.longLongValue(), 12);
  screen->tableView->setContentOffset({0, 0}, false);
  screen->viewWillAppear(false);
  // Appearing again leaves the offset at 0 although 12 is stored.
  EXPECT_DOUBLE_EQ(screen->tableView->contentOffset().y, 0);
}

TEST_F(FavoritesViewTest, ComposerPostsReloadTheFirstPageAndSettingsDisableTheirButton) {
  load(faveListJSON({90}));
  putOnScreen(*screen);
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*screen->topToolBar, "Compose").tap());
  ASSERT_EQ(variants.composers.size(), 1u);
  pages.reply(faveListJSON({99, 90}));
  // The composers are held weakly, so lock() works only while the screen or its presentation keeps
  // this one alive.
  variants.composers[0].lock()->refreshContent();
  settle();
  EXPECT_EQ(rowsOf(variants.faveList), (Rows{"99", "90"}));

  putOnScreen(*screen);
  ASSERT_TRUE(ControlFinder::byImage(*window, "settingsicon.png").tap());
  EXPECT_EQ(shell.opened.back(), "settings");
  EXPECT_FALSE(screen->settingsButton->isEnabled()) << "disabled while its popover is open";
  // The shell opens the settings in a popover that tells this screen of the user's dismissal.
  auto settings = std::make_shared<platform::ui::Popover>(std::make_shared<platform::ui::ViewController>());
  settings->setDelegate(std::weak_ptr<platform::ui::PopoverDelegate>(screen));
  settings->presentPopoverFromRect(Rect(0, 0, 44, 44), screen->view().get(), platform::ui::Popover::ArrowAny, false);
  // The button is enabled again through the delegate call for a user's dismissal, hence a tap
  // outside and not a dismissal by code.
  ASSERT_TRUE(platform::ui::ControllerTestDriver::dismissPopoverByTappingOutside());
  EXPECT_TRUE(screen->settingsButton->isEnabled());
}

TEST_F(FavoritesViewTest, ItBuildsNoFilterBarMarkAllDeleteOrDrafts) {
  load(faveListJSON({90, 80}));
  EXPECT_EQ(viewsOfKind<platform::ui::SearchBar>(*screen->view()), 0) << "no filter bar";
  EXPECT_EQ(screen->markallbutton, nullptr);
  EXPECT_EQ(screen->draftsButton, nullptr);
  for (const auto& item : screen->topToolBar->items()) EXPECT_NE(item->width(), 240) << "no room kept for a filter";
  EXPECT_EQ(screen->stripButton(TimeLineView::kStripDeleteTag), nullptr) << "the delete side button's place is empty";
  EXPECT_NE(screen->stripButton(TimeLineView::kStripThreadTag), nullptr);
  EXPECT_EQ(itemTitles(*screen->theToolBar), (Rows{"Reply", "Retweet", "Message", "Email", "Translate", "Conversation", "Hide"}));
}

TEST_F(FavoritesViewTest, PhotosKeepTheirPortraitPlaceAndTweetPhotoIsAWebLink) {
  shell.orientation = 1;
  load(faveListJSON({90}));
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(0, 0));
  const auto links = followPhotoLinks(*screen);
  // The anchor is measured from the right edge: a view 1024 wide would put it at x 919.
  EXPECT_EQ(links.photoAnchor, Rect(screen->view()->bounds().size.width - 105, 285, 5, 5))
      << "the portrait anchor in landscape too";
  EXPECT_EQ(links.tweetPhotoOpened, "browser:http://tweetphoto.com/123");
}

TEST_F(FavoritesViewTest, GoldenFavouritesWithThePaneInEitherOrientation) {
  for (int orientation : {1, 0}) {
    const std::string golden = orientation == 1 ? "favourites-landscape-pane" : "favourites-portrait-pane";
    SCOPED_TRACE(golden);
    // Set before load, so that the new screen of each pass is built in the orientation its golden
    // image shows.
    shell.orientation = orientation;
    load(faveListJSON({90, 80, 70}));
    EXPECT_TRUE(matchesGoldenWithFirstRowChosen(*screen, veltrin::testing::sourceDir() + "/tests/variants/golden", golden));
  }
}

}  // namespace
}  // namespace veltrin::testing
