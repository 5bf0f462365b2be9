/*
 * Follows replies of the timeline service into shell.list and the stored rows: refreshes on top,
 * loads into a gap, and older pages at the end. A test queues a reply in service, starts the
 * request through the screen, and lets refresh() or settle() deliver it before comparing rows,
 * unread count, notices and the parameters sent. Rows are written as IDs, and a g marks a gap row;
 * a gap made by a load gets the ID one above the status over it, as g851 under 850. Stored rows
 * are compared as well, since restart() fills the next screen from them.
 */
#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "platform/net/URLError.h"

namespace veltrin::testing {
namespace {

using Rows = std::vector<std::string>;

class TimelineFetchTest : public TimelineScreenTest {
 protected:
  // The list 500, 400, 300 refreshed with 900, 850, 800: a gap row below 850.
  void makeGap() {
    seed({"500", "400", "300"});
    load();
    // The refresh asks for statuses since 400, the second row, so 500 would come back if nothing
    // were missing. It does not, so the oldest entry, 800, is dropped and a gap keyed 850 + 1 goes
    // in below 850.
    service.reply(listJSON({900, 850, 800}));
    refresh();
    ASSERT_EQ(rowsOf(shell.list), (Rows{"900", "850", "g851", "500", "400", "300"}));
  }
  // A second screen on the same cache file, as after a restart.
  void restart() {
    // The old screen goes first and the list is replaced by what was stored, so rows that were
    // only in memory are lost here.
    screen.reset();
    shell.list = shell.dbHandler().loadStoredTweets(shell.username);
    load();
  }
};

TEST_F(TimelineFetchTest, RefreshesJoinOrLeaveAGap) {
  // Each case gives the rows before, the reply, the expected since ID, the rows after, the unread
  // count and the sounds played. With two statuses on top, the refresh asks since the second and
  // looks for the first in the reply: found, the lists join; otherwise the reply's last entry
  // gives way to a gap. That is why 999 alone changes nothing. The last case is seeded on both
  // sides of 9223372036854775808; read as signed, the upper ID would sort below the lower.
  const RefreshCase cases[] = {
      {"empty list: count only, all unread", {}, listJSON({30, 20, 10}), std::nullopt, {"30", "20", "10"}, 3, 1},
      {"one row: since row 0, no gap", {"500"}, listJSON({700, 600}), "500", {"700", "600", "500"}, 2, 1},
      {"overlap returned", {"500", "400", "300"}, listJSON({700, 650, 600, 500}), "400",
       {"700", "650", "600", "500", "400", "300"}, 3, 1},
      {"more than a page: gap below the rest", {"500", "400", "300"}, listJSON({900, 850, 800}), "400",
       {"900", "850", "g851", "500", "400", "300"}, 2, 1},
      {"row 1 a gap: since row 0, no new gap", {"900", "g851", "500"}, listJSON({990, 950}), "900",
       {"990", "950", "900", "g851", "500"}, 2, 1},
      {"overlap alone changes nothing", {"500", "400"}, listJSON({500}), "400", {"500", "400"}, 0, 0},
      {"one entry while detecting changes nothing", {"500", "400"}, listJSON({999}), "400", {"500", "400"}, 0, 0},
      {"IDs above 2^63 compare unsigned", {"9223372036854775900", "9223372036854775800"},
       listJSON({18446744073709551000ull, 9223372036854775901ull, 9223372036854775900ull}), "9223372036854775800",
       {"18446744073709551000", "9223372036854775901", "9223372036854775900", "9223372036854775800"}, 2, 1},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    shell.list.clear();
    shell.sounds = 0;
    seed(c.before, false);
    load();
    // A fatal assertion in a helper only leaves the helper; this wrapper stops the test too.
    ASSERT_NO_FATAL_FAILURE(refreshAsking(service, c.reply, c.sinceID, [&] { refresh(); }));
    EXPECT_EQ(rowsOf(shell.list), c.after);
    EXPECT_EQ(counted(), c.unread);
    EXPECT_EQ(shell.sounds, c.sounds);
    EXPECT_EQ(screen->refreshHeaderView->state(), PullHeaderNormal);
  }
}

TEST_F(TimelineFetchTest, BadRepliesChangeNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"not a list", "{\"error\":\"x\"}"},
      {"nulls only", "[null,null,null]"},
      {"no id_str, no user", "[{\"text\":\"a\",\"user\":{}},{\"id_str\":\"900\",\"text\":\"b\"},{\"id_str\":\"x\",\"user\":{}}]"},
      {"repeats and older than the top", "[" + statusJSON(400) + "," + statusJSON(500) + "," + statusJSON(300) + "]"},
      {"malformed", "[{\"id_str\":"},
  };
  seed({"500", "400", "300"});
  load();
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    service.reply(body);
    refresh();
    EXPECT_EQ(rowsOf(shell.list), (Rows{"500", "400", "300"}));
    EXPECT_EQ(storedRows(), (Rows{"500", "400", "300"}));
    EXPECT_EQ(screen->unReadCount, 0);
    EXPECT_EQ(shell.sounds, 0);
  }
}

TEST_F(TimelineFetchTest, RepeatedIDsInAReplyAreInsertedOnce) {
  seed({"500", "400"});
  load();
  // 500 is already the top row, so it joins the reply to the list without a gap and is not
  // inserted or counted: 700 and 600 make two.
  service.reply("[" + statusJSON(700) + "," + statusJSON(700) + ",null," + statusJSON(600) + "," + statusJSON(500) + "]");
  refresh();
  EXPECT_EQ(rowsOf(shell.list), (Rows{"700", "600", "500", "400"}));
  EXPECT_EQ(counted(), 2);
}

TEST_F(TimelineFetchTest, ErrorsShowTheirNoticeExceptATimeOut) {
  seed({"500", "400"});
  load();
  service.reply("{\"error\":\"Over capacity\"}", 503);
  refresh();
  ASSERT_EQ(shell.notices.size(), 1u);
  EXPECT_EQ(rowsOf(shell.list), (Rows{"500", "400"}));
  clock.advance(1.0);
  EXPECT_EQ(shell.hidden, 1) << "the notice goes after one second";

  // The connection's time-out is silent; texts that only look like it show as any other.
  using platform::net::URLError;
  const struct {
    const char* name;
    std::function<void()> fail;
    std::optional<std::string> notice;
  } failures[] = {
      {"connection timed out",
       [&] { service.replies.push_back(platform::net::TestResponder::Response::failure(
                 URLError::make(URLError::TimedOut, "http://api.timeline.test/"))); },
       std::nullopt},
      {"status 408", [&] { service.reply("", 408); }, "request timed out"},
      {"cannot connect",
       [&] { service.replies.push_back(platform::net::TestResponder::Response::failure(
                 URLError::make(URLError::CannotConnectToHost, "http://api.timeline.test/"))); },
       "Could not connect to the server."},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    std::size_t before = shell.notices.size();
    c.fail();
    refresh();
    // A refresh that sent nothing would also show no notice, so the time-out case proves something
    // only if its reply was taken.
    ASSERT_EQ(service.replies.size(), 0u) << "the failure was not used";
    if (c.notice) {
      ASSERT_EQ(shell.notices.size(), before + 1);
      EXPECT_EQ(shell.notices.back(), *c.notice);
    } else {
      EXPECT_EQ(shell.notices.size(), before);
    }
    EXPECT_EQ(rowsOf(shell.list), (Rows{"500", "400"}));
  }

  // An older page and a gap load have their own texts.
  service.reply("{}", 500);
  screen->getOlderTweets();
  settle();
  // The exclamation mark matters: a failed gap load says the same without it.
  EXPECT_EQ(shell.notices.back(), "Error Loading!");
}

TEST_F(TimelineFetchTest, GapLoadThatClosesTheGap) {
  makeGap();
  service.reply(listJSON({800, 700, 600, 500, 400}));
  tapRow(2);
  settle();
  // Request 0 was the refresh in makeGap(). The gap's ID less two is 849, just below the 850
  // already held.
  EXPECT_EQ(service.param(1, "max_id"), "849");
  EXPECT_EQ(service.param(1, "page"), "1");
  EXPECT_EQ(service.param(1, "count"), "100");
  const Rows closed{"900", "850", "800", "700", "600", "500", "400", "300"};
  EXPECT_EQ(rowsOf(shell.list), closed);
  EXPECT_EQ(counted(), 5);
  EXPECT_EQ(storedRows(), closed);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 8);
}

TEST_F(TimelineFetchTest, PartialGapLoadKeepsAGapThatSurvivesARestart) {
  makeGap();
  service.reply(listJSON({800, 700}));
  tapRow(2);
  settle();
  // The reply stops at 700, short of 500, so the gap stays and moves down: its ID becomes 700 + 1.
  // Unlike a refresh, a gap load keeps its oldest entry.
  const Rows partial{"900", "850", "800", "700", "g701", "500", "400", "300"};
  EXPECT_EQ(rowsOf(shell.list), partial);
  EXPECT_EQ(storedRows(), partial) << "the gap is re-keyed under the oldest status loaded";

  restart();
  EXPECT_EQ(rowsOf(shell.list), partial);
  service.reply(listJSON({650, 600, 500}));
  tapRow(4);
  settle();
  EXPECT_EQ(service.param(service.requests.size() - 1, "max_id"), "699");
  EXPECT_EQ(rowsOf(shell.list), (Rows{"900", "850", "800", "700", "650", "600", "500", "400", "300"}));
}

TEST_F(TimelineFetchTest, AFirstGapSurvivesARestart) {
  makeGap();
  restart();
  EXPECT_EQ(rowsOf(shell.list), (Rows{"900", "850", "g851", "500", "400", "300"}));
  service.reply(listJSON({800, 500}));
  tapRow(2);
  settle();
  EXPECT_EQ(rowsOf(shell.list), (Rows{"900", "850", "800", "500", "400", "300"}));
}

TEST_F(TimelineFetchTest, GapRowsWithoutNeighboursAndBusyScreensLoadNothing) {
  // The first gap has no status above it and the last has none below, so a tap on either has no
  // range to load.
  seed({"g900", "500", "g400"});
  load();
  for (int row : {0, 2}) {
    SCOPED_TRACE(row);
    tapRow(row);
    EXPECT_FALSE(screen->twitterClient);
  }
  EXPECT_TRUE(service.requests.empty());

  // While a request is in flight, a refresh, a gap tap and an older page start nothing.
  shell.list = {statusWithID(900), gapWithID(851), statusWithID(500)};
  service.reply(listJSON({}));
  screen->getTimeline();
  auto busy = screen->twitterClient;
  ASSERT_TRUE(busy);
  tapRow(1);
  screen->getTimeline();
  screen->getOlderTweets();
  EXPECT_EQ(screen->twitterClient, busy);
  EXPECT_FALSE(screen->loadingmore->isAnimating());
  settle();
  EXPECT_EQ(service.requests.size(), 1u);
}

TEST_F(TimelineFetchTest, OlderPagesAppendReadRowsThatAreNotStored) {
  seed({"5000", "4000"});
  load();
  std::vector<std::uint64_t> older;
  for (std::uint64_t id = 3999; older.size() < 40; id -= 10) older.push_back(id);
  service.reply(listJSON(older));
  screen->footerAction();
  EXPECT_TRUE(screen->loadingmore->isAnimating());
  // The spinner starts at once but the request waits for a short delay, which the clock must pass
  // before settle() can deliver the reply.
  clock.advance(0.2);
  settle();
  EXPECT_EQ(service.param(0, "max_id"), "3999");
  EXPECT_EQ(service.param(0, "page"), "1");
  EXPECT_EQ(service.param(0, "count"), "40");
  ASSERT_EQ(shell.list.size(), 42u);
  EXPECT_TRUE(shell.list.back()->isRead());
  EXPECT_EQ(shell.list.back()->r_c(), 1);
  EXPECT_EQ(screen->unReadCount, 0);
  EXPECT_EQ(storedRows(), (Rows{"5000", "4000"}));
  EXPECT_FALSE(screen->loadingmore->isAnimating());
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 42);
}

// An older page that brought nothing new is not asked again at each stop of the list at its end: only once
// the list has other rows or after the person's pull.
TEST_F(TimelineFetchTest, AnOlderPageThatBroughtNothingWaitsForNewRowsOrAPull) {
  seed({"5000", "4000"});
  load();
  // Refreshes send no max_id and this list has no gap, so a request with one is an older page.
  auto olderPagesAsked = [&] {
    int asked = 0;
    for (std::size_t i = 0; i < service.requests.size(); ++i) asked += service.param(i, "max_id").has_value();
    return asked;
  };
  // The list comes to rest at its end: the screen's own delay, then what it asks.
  auto restAtTheEnd = [&] {
    screen->footerAction();
    clock.advance(0.2);
    settle();
  };
  service.reply("[]");
  restAtTheEnd();
  ASSERT_EQ(olderPagesAsked(), 1);
  for (int stop = 0; stop < 3; ++stop) {
    restAtTheEnd();
    EXPECT_EQ(olderPagesAsked(), 1);
    EXPECT_FALSE(screen->loadingmore->isAnimating());
  }

  service.reply(listJSON({6000, 5000}));  // the newest row and the one it was asked below
  refresh();
  ASSERT_EQ(rowsOf(shell.list), (Rows{"6000", "5000", "4000"}));
  service.reply("[]");
  restAtTheEnd();
  EXPECT_EQ(olderPagesAsked(), 2) << "new rows on top: the page below is asked once more";
  restAtTheEnd();
  EXPECT_EQ(olderPagesAsked(), 2);

  auto& table = *screen->tableView;
  service.reply("[]");
  // The reply queued above serves the refresh this pull starts, the next one the older page; the
  // refresh has no max_id and is not counted.
  table.setContentOffset({0, TimeLineView::kPullThreshold - 5}, false);
  screen->scrollViewDidEndDragging(table, false);
  settle();
  service.reply("[]");
  restAtTheEnd();
  EXPECT_EQ(olderPagesAsked(), 3) << "a pull asks afresh";
}

TEST_F(TimelineFetchTest, RepliesWhileTheFilterIsOnUpdateTheSharedList) {
  makeGap();
  screen->searchOn = true;
  screen->filteredList = {shell.list[0]};
  screen->tableView->reloadData();
  service.reply(listJSON({299, 298}));
  // The six rows grow to eight in the shared list while the table goes on showing the one filtered
  // row.
  screen->getOlderTweets();
  settle();
  EXPECT_EQ(shell.list.size(), 8u);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 1);
}

TEST_F(TimelineFetchTest, AReplyForAnotherAccountIsDropped) {
  seed({"500", "400"});
  load();
  service.reply(listJSON({900, 800}));
  screen->getTimeline();
  // The account changes between sending and delivery, so the reply meets a name it was not asked
  // for.
  shell.username = "zed";
  settle();
  EXPECT_EQ(rowsOf(shell.list), (Rows{"500", "400"}));
  shell.username = "alice";
  EXPECT_EQ(storedRows(), (Rows{"500", "400"}));
}

TEST_F(TimelineFetchTest, AFailedOrRefusedGapLoadStopsItsSpinner) {
  makeGap();
  // Back to the top, so that row 2 is on screen and has a cell to look in.
  screen->tableView->setContentOffset({0, 0});
  auto gapCell = screen->tableView->cellForRow(platform::ui::IndexPath::forRow(2, 0));
  ASSERT_TRUE(gapCell);
  auto spinner = gapCell->contentView()->viewWithTagAs<platform::ui::ActivityIndicator>(3);
  service.reply("{}", 502);
  tapRow(2);
  EXPECT_TRUE(spinner->isAnimating());
  settle();
  EXPECT_FALSE(spinner->isAnimating());
  EXPECT_EQ(shell.notices.back(), "Error Loading");
  EXPECT_EQ(rowsOf(shell.list), (Rows{"900", "850", "g851", "500", "400", "300"}));
}

}  // namespace
}  // namespace veltrin::testing
