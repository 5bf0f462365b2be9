/*
 * Drives a real mentions screen through scripted service replies and checks what each reply leaves
 * in three places: the shared list in memory, the stored mentions and the unread badge. A test
 * usually seeds rows into both list and cache, loads the screen, queues a reply and refreshes,
 * which runs the virtual clock until the request has ended. The reply has to be queued before the
 * refresh, and the seeding done before the load. Further tests cover the reading pane, deletion,
 * the saved scroll offset and the composer, and the last two compare rendered pictures with golden
 * files.
 */
#include <gtest/gtest.h>

#include "Classes/variants/MentionsView.h"
#include "Classes/views/BundleImages.h"
#include "VariantsTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "store/FakeModelApp.h"
#include "support/GoldenImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/ControllerTestDriver.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

using Rows = std::vector<std::string>;
using platform::foundation::UserDefaults;

class MentionsViewTest : public ScreenTestBase {
 protected:
  // The screen is released before the base closes the database, because this member would
  // otherwise outlive the base's teardown and still refer to the shell's closed store.
  void TearDown() override {
    screen.reset();
    ScreenTestBase::TearDown();
  }
  // Builds a new screen, so its unread counts start from zero, over whatever the shared list
  // already holds. The shell reports no accounts only while the view and its rows load, and
  // reports them again before a refresh. A load made this way sends no request, which the composer
  // test relies on when it counts exactly one.
  void load() {
    shell.noAccounts = true;
    screen = MentionsView::create();
    screen->view();
    screen->tableView->reloadData();
    shell.noAccounts = false;
  }
  void settle() { ScreenTestBase::settle(screen); }
  void refresh() {
    screen->getTimeline();
    settle();
  }
  // Appends to the list and the cache together so that both start equal. Rows are given newest
  // first, and repeated calls continue below the earlier rows, so a later call needs lower IDs. An
  // entry such as "g851" stands for a gap row.
  void seed(const Rows& rows) {
    auto& db = shell.dbHandler();
    db.startTransaction();
    for (const auto& row : rows) {
      variants.mentionList.push_back(readRow(row));
      db.storeMention(shell.username, *variants.mentionList.back());
    }
    db.commitTransaction();
  }
  Rows storedRows() { return rowsOf(shell.dbHandler().loadStoredMentions(shell.username)); }
  // Drawing an unread row takes it off the count and puts its mark in the buffer, so the sum stays
  // the same however many rows the table has drawn: three new mentions give 3 + 0 before drawing
  // and 0 + 3 after.
  int counted() const { return screen->unReadCount + static_cast<int>(screen->unreadBuffer.size()); }

  // Requests are told apart by a piece of their URL, so a deletion does not use up a reply queued
  // for a refresh.
  ScriptedReplies service{"/statuses/mentions.json"};
  ScriptedReplies destroys{"/statuses/destroy/"};
  std::shared_ptr<MentionsView> screen;
};

TEST_F(MentionsViewTest, RefreshesChooseTheSinceIDAndLeaveGapsAsTheMentionsTimelineAnswers) {
  // With two plain rows the request asks since row 1, so row 0 should come back as proof that
  // nothing was missed. The last entry of the reply is that marker and is not inserted. For 900,
  // 850, 800 over 500, 400 the last entry is 800, not a held row, so 900 and 850 are kept and a
  // gap goes in at 850 + 1 = 851. With one row, or a gap in row 1, the request asks since row 0
  // and no gap can be concluded.
  const RefreshCase cases[] = {
      {"empty: count only, every status unread", {}, listJSON({30, 20, 10}), std::nullopt, {"30", "20", "10"}, 3},
      {"one row: since row 0, a copy of it skipped", {"500"}, listJSON({700, 600, 500}), "500", {"700", "600", "500"}, 2},
      {"row 1 a gap: since row 0, never a new gap", {"900", "g851", "500"}, listJSON({990, 950}), "900",
       {"990", "950", "900", "g851", "500"}, 2},
      {"overlap returned: no gap", {"500", "400"}, listJSON({700, 600, 500}), "400", {"700", "600", "500", "400"}, 2},
      {"overlap missing: gap one above the last kept", {"500", "400"}, listJSON({900, 850, 800}), "400",
       {"900", "850", "g851", "500", "400"}, 2},
      {"only the marker changes nothing", {"500", "400"}, listJSON({500}), "400", {"500", "400"}, 0},
      {"nulls skipped, a trailing null leaves no gap", {"500", "400"},
       "[null," + statusJSON(800) + ",null," + statusJSON(700) + ",null]", "400", {"800", "700", "500", "400"}, 2},
  };
  int account = 0;
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    variants.mentionList.clear();
    // Each case on an account of its own in the one cache file.
    shell.username = "user" + std::to_string(++account);
    seed(c.before);
    // The new screen keeps the unread total of one case out of the next.
    load();
    ASSERT_NO_FATAL_FAILURE(refreshAsking(service, c.reply, c.sinceID, [&] { refresh(); }));
    EXPECT_EQ(rowsOf(variants.mentionList), c.after);
    // The cache must match row for row, gap included, or the next launch would show a different
    // list from this one.
    EXPECT_EQ(storedRows(), c.after);
    EXPECT_EQ(counted(), c.unread);
    EXPECT_TRUE(shell.list.empty()) << "the home timeline is not touched";
  }
}

TEST_F(MentionsViewTest, ARefreshBeforeTheTabIsShownSetsTheBadgeAndTheRowsKeepTheirUnreadMark) {
  shell.theme = 1;
  seed({"500", "400"});
  // At launch the tab's view loads and the refresh answers while another tab is shown.
  load();
  // The request asks since 400, so 500 is the overlap marker and only 800 and 700 count towards
  // the badge.
  service.reply(listJSON({800, 700, 500}));
  refresh();
  EXPECT_EQ(screen->tabBarItem()->badgeValue(), "2");
  EXPECT_TRUE(screen->unreadBuffer.empty()) << "no row was in sight";
  for (std::size_t row : {0u, 1u}) EXPECT_EQ(variants.mentionList[row]->r_c(), 0) << row;

  // Opening the tab counts every unread mention never drawn; then its rows show their marks.
  screen->viewWillAppear(false);
  putOnScreen(*screen);
  EXPECT_EQ(ControlFinder::all(*window, ControlFinder::Query::image("isUnread.png")).size(), 2u);
  // Drawing has moved the two marks between count and buffer without changing their total.
  EXPECT_EQ(counted(), 2);
}

TEST_F(MentionsViewTest, AMentionShownInThePaneIsMarkedReadInTheMentionsCache) {
  shell.orientation = 1;
  auto& db = shell.dbHandler();
  for (std::uint64_t id : {500u, 400u}) {
    variants.mentionList.push_back(statusWithID(id));
    db.storeMention(shell.username, *variants.mentionList.back());
  }
  load();
  // In landscape the pane takes row 0 by itself once the screen is shown, so no row is selected
  // here. The button tap then moves it to row 1, status 400, whose read mark must reach the cache.
  putOnScreen(*screen);
  ASSERT_EQ(screen->activeStatus, variants.mentionList[0]);
  ASSERT_TRUE(ControlFinder::byImage(*window, "goToNext2.png").tap()) << "the pane's next button";
  EXPECT_EQ(screen->activeStatus, variants.mentionList[1]);
  for (const auto& status : db.loadStoredMentions(shell.username)) {
    if (status->ID() != 400) continue;
    EXPECT_TRUE(status->isRead()) << "the shown mention is read in the mentions cache";
  }
}

TEST_F(MentionsViewTest, ThePaneKeepsItsStatusByTheNumberOfRowsInsertedNotTheReplysCount) {
  seed({"500", "400"});
  load();
  // Status 400 is chosen at index 1. Two inserted rows must move the index to 3; adding the
  // reply's five entries would give 6, beyond the four rows of the list.
  screen->didSelectRow(*screen->tableView, platform::ui::IndexPath::forRow(1, 0));
  ASSERT_EQ(screen->activeTweetIndex, 1);
  // Five entries: two nulls, two statuses and the overlap marker; two rows go above.
  service.reply("[null," + statusJSON(800) + ",null," + statusJSON(700) + "," + statusJSON(400) + "]");
  refresh();
  EXPECT_EQ(rowsOf(variants.mentionList), (Rows{"800", "700", "500", "400"}));
  EXPECT_EQ(variants.mentionList[static_cast<std::size_t>(screen->activeTweetIndex)], screen->activeStatus);
}

TEST_F(MentionsViewTest, ErrorsKeepTheListAndOnlyATimeOutIsSilent) {
  seed({"500", "400"});
  load();
  service.reply("{\"error\":\"Rate limit exceeded\"}", 400);
  refresh();
  EXPECT_EQ(shell.notices, (std::vector<std::string>{"Rate limit exceeded"}));
  // Valid JSON that is not an array must leave rows and cache alone too, and the pull header has
  // to return to its resting state although no list arrived.
  service.reply("{\"not\":\"a list\"}");
  refresh();
  EXPECT_EQ(rowsOf(variants.mentionList), (Rows{"500", "400"}));
  EXPECT_EQ(storedRows(), (Rows{"500", "400"}));
  EXPECT_EQ(screen->refreshHeaderView->state(), PullHeaderNormal);
}

TEST_F(MentionsViewTest, ReadMarksReachStoredMentionsAndTheBadge) {
  load();
  putOnScreen(*screen);
  service.reply(listJSON({30, 20, 10}));
  refresh();
  EXPECT_EQ(counted(), 3);
  // Drawing the rows buffers their marks and lowers the badge; the flush writes them in one go.
  for (int row = 0; row < 3; ++row) screen->cellForRow(*screen->tableView, platform::ui::IndexPath::forRow(row, 0));
  EXPECT_EQ(screen->unReadCount, 0);
  EXPECT_EQ(screen->tabBarItem()->badgeValue(), std::nullopt);
  EXPECT_FALSE(screen->unreadBuffer.empty());
  // Until this flush the marks are held in the buffer; afterwards the stored copies must be read
  // as well.
  screen->cleanUnreadBuffer();
  EXPECT_TRUE(screen->unreadBuffer.empty());
  for (const auto& status : shell.dbHandler().loadStoredMentions(shell.username)) EXPECT_TRUE(status->isRead());

  // Rows are now 30, 20, 10, so the request asks since 20 and the returned 30 is the overlap. That
  // leaves two new mentions, 60 and 50.
  service.reply(listJSON({60, 50, 30}));
  // With no height the table has no row in sight, so the refresh draws nothing and the badge keeps
  // its 2 until markAsRead clears it.
  screen->tableView->setFrame(platform::ui::Rect(0, 44, 768, 0));
  refresh();
  EXPECT_EQ(screen->tabBarItem()->badgeValue(), "2");
  // Works without any drawing: it has to clear the badge and mark both the rows in memory and the
  // stored ones.
  screen->markAsRead();
  EXPECT_EQ(screen->tabBarItem()->badgeValue(), std::nullopt);
  for (const auto& status : shell.dbHandler().loadStoredMentions(shell.username)) EXPECT_TRUE(status->isRead());
  for (const auto& status : variants.mentionList) EXPECT_TRUE(status->isRead());
}

TEST_F(MentionsViewTest, TheScrollOffsetIsAFloatKeptUnderItsOwnKey) {
  // IDs run from 1000 down to 971, so the rows stay newest first across the separate calls.
  for (int i = 0; i < 30; ++i) seed({std::to_string(1000 - i)});
  load();
  screen->tableView->setContentOffset({0, 120.5}, false);
  screen->viewWillDisappear(false);
  auto stored = UserDefaults::standardUserDefaults().objectForKey("lmvalice");
  // The type is checked as well as the value, since an offset stored as an integer would lose the
  // half point of 120.5.
  EXPECT_EQ(stored.type(), platform::foundation::Value::Type::Real);
  EXPECT_FLOAT_EQ(static_cast<float>(stored.doubleValue()), 120.5f);
  EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("lastTVisited_alice").isNull());

  struct Case {
    const char* name;
    // No value means the key is removed before the scroll.
    std::optional<platform::foundation::Value> stored;
    double expected;
  };
  // The cases run on one screen and each starts from the offset left by the one before. "absent"
  // starts from 120.5 and the string from 44, so their 0 shows that the table is actively moved to
  // the top. An offset past the content ends at 44, not at the last row.
  const Case cases[] = {
      {"absent", std::nullopt, 0},
      {"within the content", platform::foundation::Value(300.25), 300.25},
      {"past the content", platform::foundation::Value(1e9), 44},
      {"a string", platform::foundation::Value(std::string("lots")), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored)
      UserDefaults::standardUserDefaults().setObject(*c.stored, "lmvalice");
    else
      UserDefaults::standardUserDefaults().removeObjectForKey("lmvalice");
    screen->scrollToSavedPosition();
    EXPECT_DOUBLE_EQ(screen->tableView->contentOffset().y, c.expected);
  }
}

TEST_F(MentionsViewTest, ARefreshNeverMovesTheTableToItsFirstRow) {
  // Even IDs from 1000 down to 942, which makes 998 row 1 and therefore the ID the refresh asks
  // from.
  for (int i = 0; i < 30; ++i) seed({std::to_string(1000 - i * 2)});
  shell.scrollTop = 1;
  load();
  screen->tableView->setFrame(platform::ui::Rect(0, 44, 768, 911));
  screen->tableView->setContentOffset({0, 600}, false);
  // 998 is a held row and serves as the overlap, so just one row, 5000, is inserted above.
  service.reply(listJSON({5000, 998}));
  refresh();
  // The offset has to grow when a row goes in above, or the rows being read would slide down the
  // screen. A jump to the first row would bring it to 0.
  EXPECT_GT(screen->tableView->contentOffset().y, 600);
}

TEST_F(MentionsViewTest, OnlyTheUsersOwnStatusGetsABackgroundOfItsOwn) {
  FakeModelApp model{std::string("alice")};
  load();
  std::string mention = statusJSON(30);
  // The nine characters of "status 30" are swapped for text that names the user, which turns an
  // ordinary status into a mention.
  mention.replace(mention.find("status 30"), 9, "hi @alice");
  service.reply("[" + mention + "," + statusJSON(20, "alice") + "]");
  refresh();
  ASSERT_TRUE(variants.mentionList[0]->isMentioned());
  ASSERT_TRUE(variants.mentionList[1]->isMyPost());
  // A cell without an image background yields a null image, so a missing background fails the
  // comparison instead of dereferencing null.
  auto backgroundOf = [&](int row) {
    auto cell = screen->cellForRow(*screen->tableView, platform::ui::IndexPath::forRow(row, 0));
    auto view = std::dynamic_pointer_cast<platform::ui::ImageView>(cell->backgroundView());
    return view ? view->image() : platform::graphics::Image();
  };
  // A mention shares the shell's ordinary background; the user's own status has another picture
  // and a different stretch point, 26 instead of 2.
  EXPECT_TRUE(backgroundOf(0) == BundleImages::named(shell.CellBackGround()).stretchable(0, 2));
  EXPECT_TRUE(backgroundOf(1) == BundleImages::named("cellBackDark.png").stretchable(0, 26));
}

TEST_F(MentionsViewTest, TheDeleteSheetTakesTheMentionOutOfStoredMentionsOnceConfirmed) {
  // The user's own statuses, also in the home timeline's cache.
  auto& db = shell.dbHandler();
  db.startTransaction();
  // Each status goes into both caches, and one transaction covers all six writes.
  for (std::uint64_t id : {500, 400, 300}) {
    variants.mentionList.push_back(statusWithID(id, shell.username));
    variants.mentionList.back()->setToRead(true);
    db.storeMention(shell.username, *variants.mentionList.back());
    db.storeTweet(shell.username, *variants.mentionList.back());
  }
  db.commitTransaction();
  load();
  putOnScreen(*screen);
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, platform::ui::IndexPath::forRow(1, 0)));
  clock.advance(1);
  // A failed ASSERT in here returns from the lambda only, so the test carries on with its next
  // line.
  const auto deleteThroughTheSheet = [&] {
    // The pane's toolbar in portrait: its delete icon, then the sheet's button.
    ASSERT_TRUE(ControlFinder::byImage(*window, "deleteicon.png").tap());
    ASSERT_TRUE(platform::ui::ControllerTestDriver::answerSheet("Delete"));
  };
  destroys.reply("{\"error\":\"No status found with that ID.\"}", 403);
  // The request is still unanswered when this returns, so the notice is already there while the
  // rows are untouched. Only settle() lets the refusal arrive.
  deleteThroughTheSheet();
  EXPECT_EQ(shell.notices.back(), "Deleting");
  EXPECT_EQ(rowsOf(variants.mentionList), (Rows{"500", "400", "300"})) << "nothing leaves before the answer";
  settle();
  EXPECT_EQ(shell.notices.back(), "No status found with that ID.");
  EXPECT_EQ(rowsOf(variants.mentionList), (Rows{"500", "400", "300"}));
  EXPECT_EQ(storedRows(), (Rows{"500", "400", "300"}));

  // After the refusal 400 is still the chosen status, so the same steps ask for the same deletion
  // again, this time with success.
  destroys.reply(statusJSON(400, shell.username));
  deleteThroughTheSheet();
  settle();
  ASSERT_EQ(destroys.requests.size(), 2u);
  EXPECT_EQ(destroys.requests[1].method, "POST");
  EXPECT_NE(destroys.requests[1].url.find("/statuses/destroy/400.json"), std::string::npos);
  EXPECT_EQ(rowsOf(variants.mentionList), (Rows{"500", "300"}));
  EXPECT_EQ(storedRows(), (Rows{"500", "300"})) << "a later launch does not bring the mention back";
  // Removing index 1 moves 300 up into its place, and the pane has to follow instead of holding
  // the deleted status.
  EXPECT_EQ(screen->activeStatus->ID(), 300u) << "the next row fills the pane";
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 2);
}

TEST_F(MentionsViewTest, ItsToolbarsNewTweetIsItsOwn) {
  seed({"500"});
  load();
  putOnScreen(*screen);
  EXPECT_TRUE(ControlFinder::byAccessibilityLabel(*screen->topToolBar, "Compose").tap());
  ASSERT_EQ(variants.composers.size(), 1u) << "the mentions' composer, which refreshes the mentions";
  // The cast brings both sides to the same base class pointer before they are compared.
  EXPECT_EQ(variants.composers[0].lock().get(), static_cast<ComposeViewDelegate*>(screen.get()));
}

TEST_F(MentionsViewTest, APostFromItsOwnComposerRefreshesTheMentions) {
  seed({"500"});
  load();
  putOnScreen(*screen);
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*screen->topToolBar, "Compose").tap());
  ASSERT_EQ(variants.composers.size(), 1u);
  auto composer = variants.composers[0].lock();
  ASSERT_TRUE(composer);
  // With a single held row the request asks since 500 itself, so a reply of 600 alone is complete
  // and makes no gap.
  service.reply(listJSON({600}));
  composer->refreshContent();
  settle();
  // Exactly one request: loading the screen, showing it and opening the composer must not send any
  // of their own.
  EXPECT_EQ(service.requests.size(), 1u);
  EXPECT_EQ(rowsOf(variants.mentionList), (Rows{"600", "500"}));
}

}  // namespace
}  // namespace veltrin::testing

namespace veltrin::testing {
namespace {

TEST_F(MentionsViewTest, GoldenMentionsWithAGapRow) {
  seed({"500", "400"});
  load();
  service.reply(listJSON({900, 850, 800}));
  refresh();
  // The rows are checked first, so that a wrong list stops the test here and is not reported as a
  // picture that differs.
  ASSERT_EQ(rowsOf(variants.mentionList), (Rows{"900", "850", "g851", "500", "400"}));
  // A refresh keeps the rows in view by moving the offset down, so the table is put back to the
  // top to get the new rows and the gap into the picture.
  screen->tableView->setContentOffset({0, 0}, false);
  screen->tableView->reloadData();
  platform::display::ViewRenderer renderer;
  renderer.setScale(0.5);
  EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*screen->view()), veltrin::testing::sourceDir() + "/tests/variants/golden",
                                   "mentions-gap-row"));
}

TEST_F(MentionsViewTest, GoldenMentionsWithThePaneInEitherOrientation) {
  seed({"500", "400", "300"});
  // The list is seeded once and carries over from landscape to portrait, while each pass loads a
  // new screen. Changing the order may therefore change the read state that the pictures show.
  for (int orientation : {1, 0}) {
    const std::string golden = orientation == 1 ? "mentions-landscape-pane" : "mentions-portrait-pane";
    SCOPED_TRACE(golden);
    shell.orientation = orientation;
    load();
    EXPECT_TRUE(matchesGoldenWithFirstRowChosen(*screen, veltrin::testing::sourceDir() + "/tests/variants/golden", golden));
  }
}

}  // namespace
}  // namespace veltrin::testing
