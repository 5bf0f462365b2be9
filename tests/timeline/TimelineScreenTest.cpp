/*
 * Seeds a home timeline screen with statuses and drives it through draws, taps, drags, rotations
 * and memory warnings, then checks what the screen, the recording shell and the cache hold
 * afterwards. The tests follow a status through its unread states: first in unReadCount, then in
 * unreadBuffer once drawn, and at last marked read in memory and in the store. Seeding comes
 * before load(), which builds the screen over shell.list. Tests that depend on drawn rows also
 * call putOnScreen(), because rows count as seen only inside a window. Timed steps run on the
 * virtual clock, so a delay passes only when a test advances it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TimelineTestSupport.h"
#include "platform/ui/TabBarItem.h"
#include "support/controls/ControlFinder.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

using platform::foundation::UserDefaults;
using platform::ui::IndexPath;
using platform::ui::Rect;

// Fills the list and the cache with the same statuses and reads both back, so a test can tell a
// status marked read in memory from one whose mark has reached the store.
class TimelineListTest : public TimelineScreenTest {
 protected:
  // `count` unread, never drawn statuses, newest first, stored in the cache.
  void seedUnread(int count) {
    auto& db = shell.dbHandler();
    db.startTransaction();
    // Counting down puts the highest ID in row 0. With a count of 30 the rows carry 300, 290, and
    // so on to 10, so row n has the ID (30 - n) * 10.
    for (int i = count; i >= 1; --i) {
      auto status = statusWithID(static_cast<std::uint64_t>(i) * 10);
      shell.list.push_back(status);
      db.storeTweet(shell.username, *status);
    }
    db.commitTransaction();
  }
  std::optional<std::string> badge() { return screen->tabBarItem()->badgeValue(); }
  bool storedRead(std::uint64_t id) {
    // Loads the rows from the cache again instead of looking at shell.list, so a mark that was
    // made only in memory still reads as false here.
    for (const auto& status : shell.dbHandler().loadStoredTweets(shell.username))
      if (status->ID() == id) return status->isRead();
    // The failure is not fatal, so the caller goes on with false; an expectation that a status is
    // unread would hold for a missing row, but the test fails all the same.
    ADD_FAILURE() << id << " is not stored";
    return false;
  }
};

// Follows thirty statuses through each way of becoming read. The steps build on each other: the
// number drawn here sets the counts expected later, so a step cannot be moved or taken out alone.
TEST_F(TimelineListTest, DrawingCountsSeenStatusesAndScrollingMarksThemRead) {
  seedUnread(30);
  load();
  EXPECT_TRUE(screen->unreadBuffer.empty()) << "rows drawn outside the window are not seen";
  EXPECT_EQ(shell.list[1]->r_c(), 0);
  putOnScreen();  // the rows a person sees are drawn once
  // The number of rows that fit depends on their measured heights, so it is taken from the buffer
  // and not written down. It must stay below 30, since later steps need rows that were never
  // drawn.
  const int drawn = static_cast<int>(screen->unreadBuffer.size());
  ASSERT_GT(drawn, 0);
  ASSERT_LT(drawn, 30);
  EXPECT_FALSE(shell.list[0]->isRead()) << "a row drawn once keeps its unread look";
  EXPECT_EQ(shell.list[0]->r_c(), 1);

  // The first appearance counts only rows never drawn; drawing them again turns them read in memory.
  screen->initializeFirstLoad();
  // If 12 rows were drawn, for example, the count is 18: the drawn ones wait in the buffer and are
  // not counted a second time.
  EXPECT_EQ(screen->unReadCount, 30 - drawn);
  EXPECT_EQ(badge(), std::to_string(30 - drawn));
  EXPECT_TRUE(shell.list[0]->isRead());
  EXPECT_EQ(static_cast<int>(screen->unreadBuffer.size()), drawn);

  // A drag that ends at rest flushes the buffer in one go (row 0 is the pane's status, read when shown).
  EXPECT_FALSE(storedRead(290));
  // The status 290 is row 1, one below the pane's own status. It was in the buffer without being
  // stored as read, so only the flush can explain the change in the cache.
  platform::ui::TestDriver::drag(*screen->tableView, {0, 40});
  EXPECT_TRUE(screen->unreadBuffer.empty());
  EXPECT_TRUE(storedRead(290));

  // A selection marks at once.
  const int before = screen->unReadCount;
  // Row 29 has not been drawn, so it still belongs to unReadCount and not to the buffer. That is
  // why selecting it lowers the count by exactly one.
  auto last = shell.list.back();
  screen->searchOn = false;
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(29, 0));
  EXPECT_TRUE(storedRead(last->ID()));
  EXPECT_EQ(screen->unReadCount, before - 1);
  EXPECT_EQ(screen->activeStatus, last);
  EXPECT_EQ(screen->activeTweetIndex, 29);

  // An account change counts every unread row, drawn or not.
  int unread = 0;
  // Counted from the statuses themselves before the change, as a figure that does not rely on the
  // screen's own bookkeeping.
  for (const auto& status : shell.list) unread += status->isRead() ? 0 : 1;
  const auto buffered = screen->unreadBuffer.size();
  screen->changeAccounts();
  // Rows drawn during the change leave the count and enter the buffer. Adding the buffer's growth
  // to the count gives the same total however many rows that draw covers.
  EXPECT_EQ(screen->unReadCount + static_cast<int>(screen->unreadBuffer.size() - buffered), unread);
  EXPECT_EQ(shell.timerResets, 1);

  screen->markAsRead();
  EXPECT_EQ(screen->unReadCount, 0);
  // A count of zero takes the badge away altogether; it does not show "0".
  EXPECT_EQ(badge(), std::nullopt);
  EXPECT_TRUE(storedRead(10));
  for (const auto& status : shell.list) EXPECT_TRUE(status->isRead());
}

// Each item of the top toolbar is the way to its screen (nothing else opens them from the home tab), and
// its icon follows the theme.
TEST_F(TimelineListTest, TheTopToolbarItemsOpenTheirScreensAndMarkAllRead) {
  seedUnread(3);
  load();
  putOnScreen();
  using Query = ControlFinder::Query;
  struct Case {
    Query control;
    const char* opens;
  };
  // These four openers report to shell.opened by kind. The profile button is tapped apart from
  // them, because its opener records a name and a flag in shell.profiles.
  for (const Case& c : {Case{Query::accessibilityLabel("Compose"), "composer"}, Case{Query::image("draftsicon"), "drafts"},
                        Case{Query::image("settingsicon"), "settings"}, Case{Query::image("accountsicon"), "accounts"}}) {
    SCOPED_TRACE(c.opens);
    auto control = ControlFinder::find(*screen->topToolBar, c.control);
    // Emptied before each tap, so the comparison with a one-element vector also fails when a tap
    // opens its screen twice or opens another one as well.
    shell.opened.clear();
    EXPECT_TRUE(control.tap());
    EXPECT_EQ(shell.opened, std::vector<std::string>{c.opens});
  }
  EXPECT_TRUE(ControlFinder::byImage(*screen->topToolBar, "profileicon").tap());
  ASSERT_EQ(shell.profiles.size(), 1u);
  EXPECT_TRUE(shell.profiles[0].second) << "the own profile";

  EXPECT_TRUE(ControlFinder::byImage(*screen->topToolBar, "markallread").tap());
  for (const auto& status : shell.list) EXPECT_TRUE(status->isRead());
  EXPECT_TRUE(storedRead(10));

  // Compares the pixels of the button's image, so the test needs no icon names and fails if both
  // themes show the same picture.
  auto icon = [&] { return screen->db->imageForState(platform::ui::Button::Normal).rgba(); };
  shell.theme = 0;
  screen->setTheme();
  const auto dark = icon();
  shell.theme = 1;
  screen->setTheme();
  EXPECT_NE(icon(), dark) << "the light theme's icon";
}

// Runs the same tap twice, once with the list left alone and once with a row put above the tapped
// one before the delay is over. Only the first may scroll.
TEST_F(TimelineListTest, TheDelayedScrollOnlyFollowsARowStillShowingItsStatus) {
  for (bool rowsPutAbove : {false, true}) {
    SCOPED_TRACE(rowsPutAbove);
    // The shell outlives each pass, and seedUnread() appends, so without this the second pass
    // would start with the rows of the first.
    shell.list.clear();
    seedUnread(30);
    load();
    // Reset so that the expectation after the tap shows that the tap itself set it.
    screen->sliden = false;
    screen->tableView->setContentOffset({0, 0});
    tapRow(8);
    EXPECT_TRUE(screen->sliden);
    if (rowsPutAbove) {
      // The new top row moves the tapped status from row 8 to row 9. Row 8 now shows another
      // status, and a scroll to it would follow the wrong one.
      shell.list.insert(shell.list.begin(), statusWithID(999));
      screen->reloadTable();
    }
    // The scroll waits on the virtual clock, so the insertion above is sure to come before it.
    clock.advance(0.45);
    EXPECT_EQ(screen->tableView->contentOffset().y > 0, !rowsPutAbove);
  }
}

TEST_F(TimelineListTest, BadgesSwitchedOff) {
  seedUnread(30);
  shell.badgeSetting = 1;
  load();
  putOnScreen();
  // The value is planted by hand, so finding it unchanged shows that setBadge() wrote nothing and
  // removed nothing.
  screen->tabBarItem()->setBadgeValue("9");
  screen->setBadge();
  EXPECT_EQ(badge(), "9") << "setting the badge leaves it alone while badges are off";
  // Asks for the cell directly, which is a draw of row 20 without any scrolling.
  screen->cellForRow(*screen->tableView, IndexPath::forRow(20, 0));
  EXPECT_EQ(badge(), std::nullopt) << "a first draw removes it all the same";
}

TEST_F(TimelineListTest, GapRowsAreHundredPointsAcrossTheList) {
  // The middle entry becomes a gap row with the ID 851. Nothing is written to the cache, as only
  // the heights and cells of the list in memory matter here.
  seed({"900", "g851", "500"}, false);
  struct Case {
    int orientation, split;
    double width;
  };
  load();
  // In landscape the split setting halves the list from 1024 to 512 points; in portrait the list
  // takes the full 768 even though the setting is on.
  for (const Case& c : {Case{0, 1, 768}, Case{1, 1, 512}, Case{1, 0, 1024}}) {
    SCOPED_TRACE(c.width);
    shell.orientation = c.orientation;
    shell.splitSetting = c.split;
    EXPECT_EQ(screen->heightForRow(*screen->tableView, IndexPath::forRow(1, 0)), 100);
    auto cell = screen->cellForRow(*screen->tableView, IndexPath::forRow(1, 0));
    EXPECT_EQ(cell->reuseIdentifier(), "gapCell");
    EXPECT_EQ(cell->contentView()->viewWithTag(2)->frame(), Rect(0, 0, c.width, 100));
  }
  shell.orientation = 1;
  shell.splitSetting = 0;
  // An ordinary row in landscape without the split gets its height from its status, so the fixed
  // 100 is shown to belong to gap rows alone.
  EXPECT_EQ(screen->heightForRow(*screen->tableView, IndexPath::forRow(0, 0)), shell.list[0]->landscapeHeightList());
}

// A status of the given text as the service sends it; a retweet's row is taller for the line naming who
// retweeted it.
std::shared_ptr<MyStatus> statusSaying(std::uint64_t id, const std::string& text, bool retweet = false) {
  using platform::foundation::Dictionary;
  // Builds a new dictionary on every call, because a retweet needs the same fields twice: once for
  // the outer status and once for the one nested in it.
  auto fields = [&] {
    return Dictionary{{"id_str", std::to_string(id)},
                      {"text", text},
                      {"user", Dictionary{{"screen_name", "bob"}, {"name", "Bob B."}, {"id_str", "42"},
                                          {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}}},
                      {"created_at", "Tue Feb 02 10:00:00 +0000 2010"},
                      {"favorited", false},
                      {"source", "web"},
                      {"in_reply_to_status_id_str", nullptr}};
  };
  Dictionary status = fields();
  if (retweet) status.append("retweeted_status", fields());
  return std::make_shared<MyStatus>(platform::foundation::Value(std::move(status)));
}

TEST_F(TimelineListTest, RowsMeasuredOnAnotherThreadHaveTheHeightsTheListMeasures) {
  // The launch measures the stored rows on another thread while the window's toolkit starts; the list
  // must then find the heights it would have measured itself, in each of its shapes.
  std::string several = "Several lines at every width of the list:";
  for (int i = 0; i < 12; ++i) several += " words that wrap again";
  // Every call makes new status objects. The thread and the list each get their own, so a height
  // prepared for one cannot be handed back as the measurement of the other.
  auto rows = [&] {
    return TimelineList{statusSaying(900, "One line."), statusSaying(800, several),
                        statusSaying(700, "A retweet of a line or two, #tagged and with a link http://example.test/a", true),
                        gapWithID(651), statusSaying(600, "مرحبا بالعالم — hello, world, from the other direction")};
  };
  shell.list = rows();
  load();
  struct Case {
    const char* name;
    int orientation, split;
  };
  std::vector<double> longRowHeights;
  for (const Case& c : {Case{"portrait", 0, 1}, Case{"landscape beside the pane", 1, 1}, Case{"landscape alone", 1, 0}}) {
    SCOPED_TRACE(c.name);
    TimelineList ahead = rows();
    // The preparation is obtained on this thread, in the capture, and only the returned function
    // runs on the new one. Joining at once means the heights are complete before they are read and
    // that nothing touches the rows from two threads.
    std::thread([&, prepare = TimeLineView::storedRowsPreparation(c.orientation, c.split)] { prepare(ahead); }).join();
    shell.list = rows();
    shell.orientation = c.orientation;
    shell.splitSetting = c.split;
    // Compares all five rows, among them the gap row, the retweet and the text that mixes writing
    // directions.
    for (std::size_t i = 0; i < ahead.size(); ++i)
      EXPECT_EQ(TimelineRowHeights::of(*ahead[i], TimelineRowHeights::shapeFor(c.orientation, c.split)),
                screen->heightForRow(*screen->tableView, IndexPath::forRow(static_cast<int>(i), 0)))
          << "row " << i;
    // Row 1 holds the long text, the one whose number of lines is sure to depend on the width.
    longRowHeights.push_back(screen->heightForRow(*screen->tableView, IndexPath::forRow(1, 0)));
  }
  // Each shape's width breaks the long text differently, so measuring for the wrong shape would show.
  EXPECT_NE(longRowHeights[0], longRowHeights[1]);
  EXPECT_NE(longRowHeights[1], longRowHeights[2]);
}

// Adds nothing to its base; it groups the tests of scrolling, layout and memory under a suite name
// of their own.
class TimelineScrollTest : public TimelineListTest {};

TEST_F(TimelineScrollTest, ScrollMemoryPerAccount) {
  seedUnread(30);
  load();
  const double content = screen->tableView->contentSize().height;
  // Makes sure that 120, the offset used below as a valid one, lies well inside the content.
  ASSERT_GT(content, 2000);
  struct Case {
    const char* name;
    std::optional<platform::foundation::Value> stored;
    double offset;
  };
  // A stored number inside the content is used as it is, one outside it on either side leads to
  // 44, and a missing or non-numeric value leads to 0. The content height loses less than one
  // point in the cast, so adding 10 always gives a value beyond it.
  const Case cases[] = {
      {"absent", std::nullopt, 0},
      {"within the content", platform::foundation::Value(120), 120},
      {"beyond the content", platform::foundation::Value(static_cast<long long>(content) + 10), 44},
      {"huge", platform::foundation::Value(1ll << 60), 44},
      {"negative", platform::foundation::Value(-300), 44},
      {"not a number", platform::foundation::Value("far"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& defaults = UserDefaults::standardUserDefaults();
    // Clears what the case before has left, so that the absent case is truly absent and each case
    // sees only its own value.
    defaults.removeObjectForKey("lastTVisited_alice");
    if (c.stored) defaults.setObject(*c.stored, "lastTVisited_alice");
    screen->scrollToSavedPosition();
    EXPECT_EQ(screen->tableView->contentOffset().y, c.offset);
  }
  // The saved offset is a whole number with the fraction dropped, not rounded: 57.9 is stored as
  // 57.
  screen->tableView->setContentOffset({0, 57.9});
  screen->saveScrollPosition();
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("lastTVisited_alice"), 57);
  // Nothing is stored for this name. The table still stands at 57.9, so ending at 0 means that it
  // was moved to the top and not left where it was.
  shell.username = "zed";
  screen->scrollToSavedPosition();
  EXPECT_EQ(screen->tableView->contentOffset().y, 0) << "each account has its own key";
}

TEST_F(TimelineScrollTest, PullToRefresh) {
  seedUnread(30);
  load();
  auto& table = *screen->tableView;
  // The drag is held open to look at the header between moves: beyond the threshold it changes to
  // pulling, and going back changes it to normal again before the finger lifts.
  table.beginDragging();
  table.dragTo({0, -91});
  EXPECT_EQ(screen->refreshHeaderView->state(), PullHeaderPulling);
  table.dragTo({0, -50});
  EXPECT_EQ(screen->refreshHeaderView->state(), PullHeaderNormal);
  table.dragTo({0, -89});
  table.endDragging(false);
  // A client exists only while a request is under way, so a null pointer here means that nothing
  // was asked for.
  EXPECT_FALSE(screen->twitterClient) << "short of the threshold";

  struct Case {
    const char* name;
    bool busy, filter;
    bool refreshes;
  };
  for (const Case& c : {Case{"busy", true, false, false}, Case{"filtered", false, true, false},
                        Case{"at -90 exactly", false, false, true}}) {
    SCOPED_TRACE(c.name);
    screen->searchOn = c.filter;
    std::shared_ptr<TwitterClient> other;
    if (c.busy) {
      // Any client in this place makes the screen busy. This one has no owner and a callback that
      // does nothing, so it only occupies the slot.
      screen->twitterClient = TwitterClient::create(std::weak_ptr<void>(), [](TwitterClient&, TwitterClient::Result) {});
      other = screen->twitterClient;
    }
    service.requests.clear();
    platform::ui::TestDriver::drag(table, {0, -90});
    EXPECT_EQ(screen->isReloading(), c.refreshes);
    // The table is held 85 points down while the header shows that it is loading, and goes back to
    // 0 once the reply has been dealt with.
    EXPECT_EQ(table.contentInset().top, c.refreshes ? 85 : 0);
    if (c.refreshes) {
      EXPECT_EQ(screen->refreshHeaderView->state(), PullHeaderLoading);
      settle();
      EXPECT_EQ(service.requests.size(), 1u);
      EXPECT_EQ(table.contentInset().top, 0);
      EXPECT_EQ(screen->refreshHeaderView->state(), PullHeaderNormal);
      EXPECT_FALSE(screen->isReloading());
    }
    // Both blockers are taken away after each case; a client left behind would also stop the last
    // case, which has to refresh.
    screen->twitterClient.reset();
    screen->searchOn = false;
  }
}

TEST_F(TimelineScrollTest, RestingNearTheEndLoadsAnOlderPage) {
  seedUnread(30);
  load();
  auto& table = *screen->tableView;
  // The greatest offset at which the table still ends with its last row; the distances below are
  // measured upwards from here.
  const double bottom = table.contentSize().height - table.frame().size.height;
  // The two values stand on either side of the limit: 31 points from the end loads nothing, 30
  // does. The order matters, since the load that the second one starts is answered below.
  for (const auto& [distance, loads] : {std::pair{31.0, false}, std::pair{30.0, true}}) {
    SCOPED_TRACE(distance);
    table.setContentOffset({0, bottom - distance});
    screen->scrollViewDidEndDecelerating(table);
    EXPECT_EQ(screen->loadingmore->isAnimating(), loads);
  }
  service.reply(listJSON({5, 4}));
  // settle() waits only while a client is set, so the clock is moved on first to let the load get
  // under way.
  clock.advance(0.2);
  settle();
  // The lowest seeded ID is 10 and the page asks for statuses up to 9, so the last row is not sent
  // again. The two statuses in the reply make 32 rows.
  EXPECT_EQ(service.param(0, "max_id"), "9");
  EXPECT_EQ(shell.list.size(), 32u);
}

TEST_F(TimelineScrollTest, LayoutsSplitsAndRotation) {
  seedUnread(30);
  load();
  struct Case {
    int orientation, split;
    bool sliden;
    Rect list;
  };
  // Both portrait lists end at 955. Normally the list starts at 44 and is 911 high; when sliden is
  // set its top moves down to 351, which leaves 604.
  const Case cases[] = {
      {1, 1, false, Rect(0, 44, 512, 655)},
      {1, 0, false, Rect(0, 44, 1024, 655)},
      {0, 1, false, Rect(0, 44, 768, 911)},
      {0, 1, true, Rect(0, 351, 768, 955 - 351)},
  };
  for (const Case& c : cases) {
    shell.orientation = c.orientation;
    shell.splitSetting = c.split;
    screen->sliden = c.sliden;
    screen->setLayoutForOrientation();
    EXPECT_EQ(screen->tableView->frame(), c.list);
  }
  // With this setting only orientation 1 is accepted and the other three are refused; with 0 the
  // landscape orientation 3 is allowed too.
  shell.rotate = 1;
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(1));
  for (int refused : {2, 3, 4}) EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(refused));
  shell.rotate = 0;
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(3));

  // Only a rotation after a drag keeps the middle row.
  screen->sliden = false;
  shell.orientation = 0;
  screen->setLayoutForOrientation();
  platform::ui::TestDriver::drag(*screen->tableView, {0, 1500});
  screen->willAnimateRotationToInterfaceOrientation(3, 0.3);
  ASSERT_TRUE(screen->ip);
  // Copied, because the screen's own value may change during the rotations that follow.
  const IndexPath kept = *screen->ip;
  screen->didRotateFromInterfaceOrientation(1);
  EXPECT_EQ(shell.orientation, 1);
  // Rows have other heights in the new width, so the same offset would show other rows. The test
  // therefore looks for the kept row among the visible ones and does not compare offsets.
  auto visible = screen->tableView->indexPathsForVisibleRows();
  EXPECT_NE(std::find(visible.begin(), visible.end(), kept), visible.end());
  EXPECT_FALSE(screen->scrollToCellNotSet);
  const double offset = screen->tableView->contentOffset().y;
  screen->willAnimateRotationToInterfaceOrientation(1, 0.3);
  screen->didRotateFromInterfaceOrientation(3);
  EXPECT_EQ(screen->ip, kept) << "a second rotation without a drag keeps the old row";
  (void)offset;
}

// The platform unloads the view of a screen off screen: its views go with it, and the next load builds
// them again over the same statuses.
TEST_F(TimelineScrollTest, AfterAnUnloadTheNextLoadBuildsTheViewsAgain) {
  seedUnread(3);
  load();
  // Holding the old table keeps its memory in use, so the new table cannot get the same address
  // and the comparison below is meaningful.
  const auto oldTable = screen->tableView;
  platform::ui::TestDriver::memoryWarning();
  // load() does not put the view in a window, which is why the warning may unload it. Without an
  // unload the checks below would say nothing.
  ASSERT_FALSE(screen->isViewLoaded());
  EXPECT_FALSE(screen->tableView);
  EXPECT_FALSE(screen->tweetContent);
  EXPECT_FALSE(screen->refreshHeaderView);
  screen->view();
  ASSERT_TRUE(screen->tableView && screen->tweetContent && screen->refreshHeaderView);
  EXPECT_NE(screen->tableView, oldTable);
  // The statuses belong to the shell and not to the view, so the new table finds all three without
  // another load.
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3);
  EXPECT_EQ(screen->tweetContent->delegate(), static_cast<platform::ui::WebViewDelegate*>(screen.get()));
}

TEST_F(TimelineScrollTest, MemoryWarningTrimsTheListAndKeepsThePaneStatus) {
  struct Case {
    int L;
    std::size_t rows;
  };
  // The last visible row decides the cut: at 100 rows down the list shrinks to 1000, at 200 all
  // 1500 stay, and at 300 only 300 are kept.
  for (const Case& c : {Case{100, 1000}, Case{200, 1500}, Case{300, 300}}) {
    SCOPED_TRACE(c.L);
    shell.list.clear();
    for (int i = 1500; i >= 1; --i) {
      auto status = statusWithID(static_cast<std::uint64_t>(i));
      // Read statuses keep unread counts and badges out of this test.
      status->setToRead(true);
      shell.list.push_back(status);
    }
    load();
    putOnScreen();  // a warning leaves a screen in the window its view, and cuts its list
    screen->tableView->scrollToRow(IndexPath::forRow(c.L - 1, 0), platform::ui::TableView::ScrollPosition::Bottom, false);
    // The number of rows kept depends on this position, so the case stops here if the scroll ended
    // elsewhere.
    ASSERT_EQ(screen->tableView->indexPathsForVisibleRows().back().row, c.L - 1);
    // Index 1200 survives only when all 1500 rows stay. In the other cases the status leaves the
    // list, and the active index becomes 999 or 299.
    auto pane = shell.list[1200];
    screen->activeStatus = pane;
    screen->activeTweetIndex = 1200;
    // One entry is enough to show that the warning empties the image cache.
    shell.images["x"] = std::make_shared<const platform::graphics::Image>();
    platform::ui::TestDriver::memoryWarning();
    EXPECT_EQ(shell.list.size(), c.rows);
    EXPECT_TRUE(shell.images.empty());
    EXPECT_EQ(screen->activeStatus, pane) << "the pane's status outlives the cut";
    if (c.rows > 1200)
      EXPECT_EQ(screen->activeTweetIndex, 1200);
    else
      EXPECT_EQ(screen->activeTweetIndex, static_cast<int>(c.rows) - 1) << "clamped: the status was cut";
  }
  // The shell's own cut reloads the list the same way.
  auto pane = shell.list[100];
  screen->activeStatus = pane;
  // Removing 50 rows from the top moves the pane's status from index 100 to 50. The reload has to
  // find it by the status, since the old index now belongs to another row.
  shell.list.erase(shell.list.begin(), shell.list.begin() + 50);
  screen->reloadTable();
  EXPECT_EQ(screen->activeTweetIndex, 50);
}

}  // namespace
}  // namespace veltrin::testing
