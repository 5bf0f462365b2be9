// The narrow timeline lists of the profiles (a user's tweets and favourites, the three retweet lists):
// first pages from the stand-in service, replies fed in for the page arithmetic, hostile and failed pages,
// pull-to-refresh at its threshold, rotation back to the middle row, and the detail screen's deletions.
#include <algorithm>
#include <functional>
#include <set>

#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/profiles/FriendTweetsViewController.h"
#include "Classes/profiles/FriendsFavesViewController.h"
#include "Classes/profiles/MyRetweetsViewController.h"
#include "Classes/profiles/RetweetsByOthersViewController.h"
#include "Classes/profiles/RetweetsOfMeViewController.h"
#include "ProfileTestSupport.h"
#include "platform/ui/Device.h"
#include "support/CompactRowText.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::BarButtonItem;
using platform::ui::IndexPath;
using platform::ui::TestDriver;

// Exercises the list screens that share NarrowTimelineList, with real pages from the service and
// with pages built here and given directly to the handlers for first and older pages. Built
// statuses have descending IDs, so a test can say exactly which rows must remain after a reply. A
// list just shown has its first request pending until the clock advances by 0.1; tests that feed
// pages leave the clock still, let that request end first, or cancel the request they started. Row
// counts include the Load More row, which is there as long as the list has statuses and more may
// come.
Value status(std::uint64_t id, const std::string& text = {}) {
  Dictionary user{{"screen_name", "author"}, {"name", "Author Name"}, {"profile_image_url", "http://127.0.0.1:1/a.png"},
                  {"id_str", "42"}};
  // The ID travels as text, so a 64-bit value loses no digits; without a text of its own, status
  // 77 reads "status 77". The creation time is the same for all, which leaves the ID to tell the
  // order.
  return Value(Dictionary{{"id_str", std::to_string(id)}, {"text", text.empty() ? "status " + std::to_string(id) : text},
                          {"user", std::move(user)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"},
                          {"favorited", false}, {"source", "web"}});
}

// Statuses with IDs from `newest` down, one apart.
TwitterClient::Result statusPage(std::uint64_t newest, int count) {
  Array page;
  // A page of 3 from 500 holds 500, 499 and 498, so the next older page starts at 497. A count of
  // 0 gives an empty array, which is a valid reply and not the same as a null one.
  for (int i = 0; i < count; ++i) page.push_back(status(newest - static_cast<std::uint64_t>(i)));
  return std::make_shared<Value>(page);
}

// Presents a list of a chosen type and feeds it replies. The helpers take the base class, so the
// same checks serve tweets, favourites and retweet lists.
class NarrowTimelineListTest : public ProfileScreenTest {
 protected:
  // On screen, pushed over a profile in its form sheet; the first page not yet asked for.
  template <typename List>
  std::shared_ptr<List> show(const std::string& name = {}) {
    auto navigation = present(std::make_shared<platform::ui::ViewController>());
    auto list = std::make_shared<List>();
    // The name is set before the push, so it is in place when the list comes on screen; the
    // retweet lists are shown with an empty one.
    list->setUsername(name);
    navigation->pushViewController(list, false);
    return list;
  }
  void settle(NarrowTimelineList& list) {
    EXPECT_TRUE(clock.runUntil([&] { return !list.isBusy(); }, 30)) << "a request did not end";
  }
  // Delivers a reply as a first page with no request behind it; the client has no target and no
  // error set.
  void first(NarrowTimelineList& list, TwitterClient::Result reply) {
    TwitterClient client(std::weak_ptr<void>(), nullptr);
    list.timelineDidReceive(client, std::move(reply));
  }
  // Same as above for the handler of older pages, which adds below the rows already there.
  void older(NarrowTimelineList& list, TwitterClient::Result reply) {
    TwitterClient client(std::weak_ptr<void>(), nullptr);
    list.olderTweetsDidReceive(client, std::move(reply));
  }
  int rows(NarrowTimelineList& list) { return list.tableView->numberOfRowsInSection(0); }
  std::vector<std::uint64_t> ids(const NarrowTimelineList& list) {
    std::vector<std::uint64_t> out;
    for (const auto& s : list.statuses()) out.push_back(s->ID());
    return out;
  }
};

TEST_F(NarrowTimelineListTest, TweetsAndFavouritesComeFromTheServiceAfterTheShortDelay) {
  // Both lambdas return the base type, because the conditional that picks one of them needs a
  // common type for its two branches.
  auto tweets = [this](const std::string& n) -> std::shared_ptr<NarrowTimelineList> { return show<FriendTweetsViewController>(n); };
  auto faves = [this](const std::string& n) -> std::shared_ptr<NarrowTimelineList> { return show<FriendsFavesViewController>(n); };
  for (bool favourites : {false, true}) {
    SCOPED_TRACE(favourites);
    auto list = favourites ? faves(me()) : tweets(me());
    EXPECT_EQ(list->title(), favourites ? "Favorites" : "Tweets");
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->title(), "Close");
    EXPECT_FALSE(list->isBusy());
    clock.advance(0.1);
    EXPECT_TRUE(list->isBusy());
    EXPECT_EQ(app.notice, "Loading");
    settle(*list);
    EXPECT_EQ(app.notice, "");
    std::vector<std::uint64_t> got = ids(*list);
    // Only the tweets must be there: the account may have no favourites, and the checks below
    // allow for an empty list.
    if (!favourites) {
      ASSERT_FALSE(got.empty()) << "the demo account has posted";
      EXPECT_LE(got.size(), 40u);
    }
    // Walks the IDs backwards and expects them to rise, which means they fall from the first row
    // to the last.
    EXPECT_TRUE(std::is_sorted(got.rbegin(), got.rend())) << "newest first";
    for (const auto& s : list->statuses()) EXPECT_TRUE(s->isRead());
    // An empty list has no rows at all, not even Load More; 3 statuses make 4 rows.
    EXPECT_EQ(rows(*list), got.empty() ? 0 : static_cast<int>(got.size()) + 1);
    if (!got.empty()) {
      auto cell = list->tableView->cellForRow(IndexPath::forRow(0, 0));
      ASSERT_NE(cell, nullptr);
      // The status ID serves as the reuse identifier, so a cell is tied to one status.
      EXPECT_EQ(cell->reuseIdentifier(), std::to_string(got[0]));
    }
    root->dismissModalViewControllerAnimated(false);
  }
}

// A long status lies wholly inside its row, in portrait and after a turn to landscape, where the sheet
// the list stands in keeps its width: read from the drawn row, every line of the text shows, each inside
// the row.
TEST_F(NarrowTimelineListTest, ALongStatusLiesWhollyInsideItsRowInEitherOrientation) {
  const std::string text =
      "The pamphlets of the nineteenth century were printed in tiny type, read in cellars by candlelight, "
      "and the counterrevolutionary committees met at dawn by the harbour";
  auto list = show<FriendTweetsViewController>(other());
  // The clock is not advanced, so no page from the service replaces these two. The long status is
  // row 0.
  first(*list, std::make_shared<Value>(Array{status(77, text), status(76)}));
  for (int orientation : {platform::ui::Device::LandscapeLeft, platform::ui::Device::Portrait}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    platform::ui::ControllerTestDriver::rotate(orientation);
    // The text is read from the drawn row, so layout and drawing have to run after each turn,
    // before the cell is examined.
    TestDriver::layoutAndDisplayWindows();
    // Fetched again in each round, since a turn may leave the table with a different cell for the
    // row.
    auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(list->tableView->cellForRow(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(CompactRowText::showsWhole(*cell, 4));
  }
}

TEST_F(NarrowTimelineListTest, OlderTweetsComeFromBelowTheOldestRow) {
  auto list = show<FriendTweetsViewController>(me());
  clock.advance(0.1);
  settle(*list);
  ASSERT_FALSE(list->statuses().empty());
  std::vector<std::uint64_t> before = ids(*list);
  // Statuses fill rows 0 to size - 1, so the row whose index equals the size is Load More.
  ASSERT_TRUE(TestDriver::selectRow(*list->tableView, IndexPath::forRow(static_cast<int>(before.size()), 0)));
  EXPECT_TRUE(list->isBusy());
  settle(*list);
  std::vector<std::uint64_t> after = ids(*list);
  // Equal sizes are allowed, as the service may have nothing older to give.
  ASSERT_GE(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  // Strictly below the last old ID: a page that repeated the oldest status would fail here.
  for (std::size_t i = before.size(); i < after.size(); ++i) EXPECT_LT(after[i], before.back());
  // The Load More row stays, even after an empty older page.
  EXPECT_EQ(rows(*list), static_cast<int>(after.size()) + 1);
}

TEST_F(NarrowTimelineListTest, AShortFirstPageIsInsertedAFullOneReloaded) {
  // 39 lies just under a full page, 40 fills it, and 1 is the shortest page with a row. Inserting
  // and reloading must end in the same state, count + 1 rows.
  for (int count : {39, 40, 1}) {
    SCOPED_TRACE(count);
    auto list = show<FriendTweetsViewController>(other());
    // Lets the table take note of its 0 rows first, so that rows inserted afterwards are added to
    // a count it already knows.
    list->tableView->reloadData();
    first(*list, statusPage(1000, count));
    EXPECT_EQ(static_cast<int>(list->statuses().size()), count);
    EXPECT_EQ(rows(*list), count + 1);
    root->dismissModalViewControllerAnimated(false);
  }
}

// The page number starts at 1 and rises only with a page that has statuses: 3 statuses lead to
// page 2, 2 more to page 3, and the empty one leaves it at 3. An empty first page does not end the
// list, an empty older one does: the rows go from 5 + 1 to 5.
TEST_F(NarrowTimelineListTest, FavouritePagesCountUpAndAnEmptyPageEndsTheList) {
  auto list = show<FriendsFavesViewController>(other());
  struct Step {
    const char* label;
    bool isFirst;
    TwitterClient::Result reply;
    int rows;
    bool hasMore;
    int page;
  };
  const Step steps[] = {
      {"empty first page: no rows at all", true, statusPage(500, 0), 0, true, 1},
      {"first page", true, statusPage(500, 3), 4, true, 2},
      {"older page", false, statusPage(497, 2), 6, true, 3},
      {"empty older page removes Load More", false, statusPage(495, 0), 5, false, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    if (step.isFirst) {
      // Puts the list back to its starting state; the request this sends is cancelled at once, so
      // that the fed page is the only reply.
      list->doRefresh();
      list->cancelConnection();
      first(*list, step.reply);
    } else {
      older(*list, step.reply);
    }
    EXPECT_EQ(rows(*list), step.rows);
    EXPECT_EQ(list->hasMore(), step.hasMore);
    EXPECT_EQ(list->page(), step.page);
  }
}

TEST_F(NarrowTimelineListTest, AnEmptyOlderTweetsPageKeepsTheRows) {
  auto list = show<FriendTweetsViewController>(other());
  first(*list, statusPage(300, 2));
  older(*list, statusPage(298, 0));
  // Two statuses and Load More. Tweets keep that row after an empty older page, whereas favourites
  // drop it.
  EXPECT_EQ(rows(*list), 3);
  EXPECT_EQ(ids(*list), (std::vector<std::uint64_t>{300, 299}));
}

TEST_F(NarrowTimelineListTest, HostileAndFailedPagesChangeNothing) {
  auto list = show<FriendTweetsViewController>(other());
  clock.advance(0.1);  // the service's first page, then ours
  settle(*list);
  // Replaces what the service sent: only 300 and 299 may be left, and the cases below are measured
  // against them.
  first(*list, statusPage(300, 2));
  // Status 10 is valid by itself, but the number beside it must make the whole page fall away, not
  // just the one element.
  Array mixed{status(10), Value(3)};
  struct Case {
    const char* label;
    TwitterClient::Result reply;
  };
  const Case cases[] = {
      {"a dictionary", std::make_shared<Value>(Dictionary{{"error", "x"}})},
      {"elements not dictionaries", std::make_shared<Value>(mixed)},
      {"a text", std::make_shared<Value>("<html>")},
      {"nothing", nullptr},
  };
  // Each bad reply goes to both handlers, and nothing is reset in between, so damage done by one
  // case also shows in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    first(*list, c.reply);
    older(*list, c.reply);
    EXPECT_EQ(ids(*list), (std::vector<std::uint64_t>{300, 299}));
    EXPECT_EQ(rows(*list), 3);
  }
  struct Failure {
    int status;
    std::string shown;
  };
  // For 403 and 400 the notice carries the detail held by the client; for 500, and for 0, it is
  // the general text although the client has the same detail set.
  for (const Failure& f : {Failure{403, "Forbidden by the service"}, Failure{400, "Forbidden by the service"},
                           Failure{500, "Error Loading tweets!"}, Failure{0, "Error Loading tweets!"}}) {
    SCOPED_TRACE(f.status);
    TwitterClient failed(std::weak_ptr<void>(), nullptr);
    failed.setHasError(true);
    failed.setStatusCode(f.status);
    failed.setErrorDetail("Forbidden by the service");
    list->olderTweetsDidReceive(failed, nullptr);
    EXPECT_EQ(app.notice, f.shown);
    EXPECT_EQ(rows(*list), 3);
    // The notice lasts for 1.0: it still stands after 0.9 and is gone after a further 0.1.
    clock.advance(0.9);
    EXPECT_EQ(app.notice, f.shown);
    clock.advance(0.1);
    EXPECT_EQ(app.notice, "");
  }
}

TEST_F(NarrowTimelineListTest, PullRefreshesFromSixtyFivePoints) {
  auto list = show<FriendTweetsViewController>(me());
  clock.advance(0.1);
  // Ends the first load, so that a busy list after the drag can only be the work of the drag.
  settle(*list);
  struct Case {
    double offset;
    bool refreshes;
  };
  // 65 itself counts as a pull far enough, 64.9 does not.
  for (const Case& c : {Case{-64.9, false}, Case{-65, true}}) {
    SCOPED_TRACE(c.offset);
    TestDriver::drag(*list->tableView, {0, c.offset});
    EXPECT_EQ(list->isBusy(), c.refreshes);
    EXPECT_EQ(list->isReloading(), c.refreshes);
    if (c.refreshes) {
      EXPECT_EQ(list->pullHeaderState(), ProfilePullHeader::Loading);
      // The table is held 60 lower while loading; the inset goes back to 0 when the reply has been
      // taken in.
      EXPECT_EQ(list->tableView->contentInset().top, 60);
      // A second release while the refresh runs sends nothing more.
      TestDriver::drag(*list->tableView, {0, -80});
      settle(*list);
      EXPECT_EQ(list->pullHeaderState(), ProfilePullHeader::Normal);
      EXPECT_EQ(list->tableView->contentInset().top, 0);
      EXPECT_FALSE(list->isReloading());
      EXPECT_FALSE(list->statuses().empty());
    }
  }
}

TEST_F(NarrowTimelineListTest, RotationBringsTheMiddleRowBack) {
  auto list = show<FriendTweetsViewController>(other());
  first(*list, statusPage(5000, 40));
  // The two pages join without a gap, 5000 to 4961 and 4960 to 4941: 60 statuses in rows 0 to 59,
  // so row 30 has plenty of rows on both sides.
  older(*list, statusPage(4960, 20));
  list->tableView->scrollToRow(IndexPath::forRow(30, 0), platform::ui::TableView::ScrollPosition::Middle, false);
  // Drags to the offset the table already has. The position stays the same, but the list is told
  // of a drag, and that is when it notes its middle row.
  TestDriver::drag(*list->tableView, {0, list->tableView->contentOffset().y});
  // This call takes the orientation being turned to, and the one that ends the turn takes the
  // orientation left behind, hence 3 here and 1 there.
  list->willAnimateRotationToInterfaceOrientation(3, 0.3);
  ASSERT_TRUE(list->middleRow().has_value());
  IndexPath middle = *list->middleRow();
  list->didRotateFromInterfaceOrientation(1);
  EXPECT_EQ(app.orientations.back(), 1);
  EXPECT_FALSE(list->tableView->isHidden());
  // The row only has to be visible again; its exact place is not checked, since the turn may
  // change how many rows fit.
  auto visible = list->tableView->indexPathsForVisibleRows();
  EXPECT_NE(std::find(visible.begin(), visible.end(), middle), visible.end());
  // Without a drag in between, the next rotation brings back the same row.
  list->willAnimateRotationToInterfaceOrientation(1, 0.3);
  list->didRotateFromInterfaceOrientation(3);
  EXPECT_EQ(list->middleRow(), middle);
  EXPECT_EQ(app.orientations.back(), 0);

  // At the top nothing is remembered.
  list->tableView->setContentOffset({0, 0});
  // A drag that ends at offset 0 makes the list forget the row it had remembered.
  TestDriver::drag(*list->tableView, {0, 0});
  list->willAnimateRotationToInterfaceOrientation(3, 0.3);
  list->didRotateFromInterfaceOrientation(1);
  EXPECT_FALSE(list->middleRow().has_value());
  EXPECT_EQ(list->tableView->contentOffset().y, 0);
}

TEST_F(NarrowTimelineListTest, ARememberedRowPastTheEndIsNotScrolledTo) {
  auto list = show<FriendTweetsViewController>(other());
  first(*list, statusPage(5000, 39));
  // Row 38 is the last status of 39, so the row remembered from this position lies far down the
  // list.
  list->tableView->scrollToRow(IndexPath::forRow(38, 0), platform::ui::TableView::ScrollPosition::Bottom, false);
  TestDriver::drag(*list->tableView, {0, list->tableView->contentOffset().y});
  list->willAnimateRotationToInterfaceOrientation(3, 0.3);
  list->didRotateFromInterfaceOrientation(1);
  ASSERT_TRUE(list->middleRow().has_value());
  // A refresh leaves fewer rows than the remembered one.
  list->doRefresh();
  list->cancelConnection();
  first(*list, statusPage(100, 3));
  // Without this the test would prove nothing: 3 statuses make rows 0 to 3, and the remembered row
  // must lie beyond them.
  ASSERT_GT(list->middleRow()->row, rows(*list) - 1);
  list->willAnimateRotationToInterfaceOrientation(1, 0.3);
  list->didRotateFromInterfaceOrientation(3);
  // The turn must still run to its end and leave the table visible, even though there is no row to
  // scroll to.
  EXPECT_FALSE(list->tableView->isHidden());
  EXPECT_EQ(rows(*list), 4);
}

TEST_F(NarrowTimelineListTest, AStatusDeletedInTheDetailIsNotOpenedAgain) {
  auto list = show<FriendTweetsViewController>(other());
  first(*list, statusPage(700, 1));
  auto* navigation = list->navigationController();
  ASSERT_TRUE(TestDriver::selectRow(*list->tableView, IndexPath::forRow(0, 0)));
  auto detail = std::dynamic_pointer_cast<TweetViewController>(navigation->topViewController());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->status()->ID(), 700u);
  // What the detail screen does with the list when the service confirms a deletion.
  auto& held = const_cast<NarrowTimelineList::StatusList&>(list->statuses());
  held.clear();
  ASSERT_TRUE(platform::ui::ControllerTestDriver::tapBackButton(*navigation));
  EXPECT_EQ(rows(*list), 0);
  // Calls the handler directly, because the table no longer has a row 0 that could be tapped. The
  // list has to check the index against its statuses before opening anything.
  list->didSelectRow(*list->tableView, IndexPath::forRow(0, 0));
  EXPECT_EQ(navigation->topViewController(), list);
}

TEST_F(NarrowTimelineListTest, RetweetListsRefreshByTheirButton) {
  struct Case {
    // A function and not a finished list, so that each list is shown only when its round begins.
    std::function<std::shared_ptr<NarrowTimelineList>()> make;
    const char* title;
    bool blankWhileLoading;
    bool spinnerOnLoadMore;
  };
  const Case cases[] = {
      {[this] { return show<MyRetweetsViewController>(); }, "My Retweets", false, false},
      {[this] { return show<RetweetsOfMeViewController>(); }, "My Tweets/Retweeted", true, true},
      {[this] { return show<RetweetsByOthersViewController>(); }, "Others' Retweets", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto shown = c.make();
    NarrowTimelineList& list = *shown;
    EXPECT_EQ(list.title(), c.title);
    EXPECT_EQ(list.tweetsToLoad(), 20);
    // These lists have no pull header; the bar button is their way to refresh.
    EXPECT_EQ(list.pullRefreshHeader(), nullptr);
    clock.advance(0.1);
    EXPECT_TRUE(list.isBusy());
    EXPECT_EQ(app.notice, "Loading...");
    auto during = list.navigationItem()->rightBarButtonItem();
    // While loading, two of the lists put a custom view in place of the button, and the own
    // retweets have no button at all.
    EXPECT_EQ(during != nullptr, c.blankWhileLoading);
    if (during) {
      EXPECT_NE(during->customView(), nullptr);
    }
    settle(list);
    auto refresh = list.navigationItem()->rightBarButtonItem();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->systemItem(), BarButtonItem::SystemItem::Refresh);

    // Fed pages: a full first page is reloaded, an empty older page keeps Load More.
    first(list, statusPage(9000, 20));
    EXPECT_EQ(rows(list), 21);
    // With 20 statuses in rows 0 to 19, row 20 is Load More.
    ASSERT_TRUE(TestDriver::selectRow(*list.tableView, IndexPath::forRow(20, 0)));
    EXPECT_TRUE(list.isBusy());
    // A list without a spinner may return null here, which counts as not animating.
    EXPECT_EQ(list.loadingmore() && list.loadingmore()->isAnimating(), c.spinnerOnLoadMore);
    // Drops the request just started, so that no reply from the service follows the fed empty
    // page.
    list.cancelConnection();
    older(list, statusPage(8980, 0));
    EXPECT_EQ(rows(list), 21);

    // The refresh button while busy sends nothing more; then it refreshes.
    ASSERT_TRUE(TestDriver::tap(*refresh));
    EXPECT_TRUE(list.isBusy());
    // A refresh clears the rows at once and does not wait for the reply.
    EXPECT_EQ(rows(list), 0);
    ASSERT_TRUE(TestDriver::tap(*refresh));
    settle(list);
    EXPECT_EQ(list.page(), 1);
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(NarrowTimelineListTest, CellsNameAuthorsByTheSetting) {
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    // Set before the list is shown, so the cell is built under the setting being tested: 0 gives
    // the screen name, 1 the full name.
    app.nameOption = option;
    auto list = show<FriendsFavesViewController>(other());
    first(*list, statusPage(10, 1));
    auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(list->tableView->cellForRow(IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "10");
    EXPECT_EQ(cell->firstText(), option == 0 ? "author" : "Author Name");
    // The status is no retweet, so the text ends after the prefix with no name.
    EXPECT_EQ(cell->retweetedBy(), "Retweeted by ");
    // With a single status in row 0, row 1 is Load More, which has a fixed height of its own.
    EXPECT_EQ(list->tableView->rectForRow(IndexPath::forRow(1, 0)).size.height, NarrowTimelineList::kLoadMoreHeight);
    root->dismissModalViewControllerAnimated(false);
  }
}

}  // namespace
}  // namespace veltrin::testing

namespace veltrin::testing {
namespace {

TEST_F(NarrowTimelineListTest, RefreshEndsOverTheirOwnTimesAndPicturesAreShapedTo48) {
  auto list = show<FriendTweetsViewController>(me());
  clock.advance(0.1);
  settle(*list);
  // A pull's reply puts the inset back over 0.2 s; the finishing operation takes 5.0 s.
  TestDriver::drag(*list->tableView, {0, -70});
  // Emptied after the drag, so the entries found below were made while the reply was handled, not
  // by the pull.
  platform::ui::AnimationLog::clear();
  settle(*list);
  ASSERT_FALSE(platform::ui::AnimationLog::entries().empty());
  EXPECT_DOUBLE_EQ(platform::ui::AnimationLog::entries().back().duration, 0.2);
  // Sets up by hand what a running refresh looks like, reloading with an inset of 60, so the
  // finishing call has something to undo.
  list->setReloading(true);
  list->tableView->setContentInset({60, 0, 0, 0});
  list->dataSourceDidFinishLoadingNewData();
  EXPECT_DOUBLE_EQ(platform::ui::AnimationLog::entries().back().duration, 5.0);
  // The inset reads 0 at once, although the animation towards it is logged as lasting 5.0.
  EXPECT_EQ(list->tableView->contentInset().top, 0);
  EXPECT_FALSE(list->isReloading());
  EXPECT_EQ(list->pullHeaderState(), ProfilePullHeader::Normal);

  struct Case {
    int width, height;
    double resizedWidth, resizedHeight;
  };
  // resizeImage makes a picture 48 by 48 as soon as one side is over 48, without keeping its
  // proportions: 100 by 60 and 48 by 100 both become square. One that fits, such as 40 by 30,
  // keeps its size, whereas convertImage brings that one to 48 by 48 as well.
  const Case cases[] = {{100, 60, 48, 48}, {48, 100, 48, 48}, {40, 30, 40, 30}, {48, 48, 48, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto image = platform::graphics::Image::create(c.width, c.height);
    EXPECT_EQ(NarrowTimelineList::resizeImage(image).size().width, c.resizedWidth);
    EXPECT_EQ(NarrowTimelineList::resizeImage(image).size().height, c.resizedHeight);
    EXPECT_EQ(NarrowTimelineList::convertImage(image).size().width, 48);
    EXPECT_EQ(NarrowTimelineList::convertImage(image).size().height, 48);
  }
}

TEST_F(NarrowTimelineListTest, FavouritesAsTheNavigationDelegateShowTheBarAndTintInTheDark) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    app.theme = theme;
    // Built by hand and not with show, because the list has to be the delegate before it is
    // pushed.
    auto navigation = present(std::make_shared<platform::ui::ViewController>());
    // Both bars start in the opposite of the expected state, so the checks after the push can only
    // pass if the list changed them.
    navigation->setToolbarHidden(false);
    navigation->setNavigationBarHidden(true);
    auto list = std::make_shared<FriendsFavesViewController>();
    list->setUsername(me());
    // The controller is given a weak pointer; the local variable keeps the list alive until the
    // push.
    navigation->setDelegate(std::weak_ptr<platform::ui::NavigationControllerDelegate>(list));
    navigation->pushViewController(list, false);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(navigation->isToolbarHidden());
    // Only theme 0 gives the bar a tint; theme 1 leaves it without one.
    EXPECT_EQ(navigation->navigationBar()->hasTintColor(), theme == 0);
    if (theme == 0) {
      EXPECT_EQ(navigation->toolbar()->tintColor(), app.navBarTintColor());
    }
    // A composer for a new tweet over the navigation controller.
    app.screensMade.clear();
    list->composeMessage();
    // Nothing follows the space, as the new tweet starts with no text.
    EXPECT_EQ(app.screensMade, std::vector<std::string>{"compose "});
    // Lets the delayed first request start and finish before the sheet is dismissed, so it does
    // not run on into the next round.
    clock.advance(0.1);
    settle(*list);
    root->dismissModalViewControllerAnimated(false);
  }
}

}  // namespace
}  // namespace veltrin::testing
