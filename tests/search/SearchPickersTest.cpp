// The recent, saved and trend pickers over the recording shell and scripted replies.
#include <gtest/gtest.h>

#include "Classes/search/RecentSearchesView.h"
#include "Classes/search/SavedSearchesView.h"
#include "Classes/search/TrendsViewController.h"
#include "Classes/views/BundleImages.h"
#include "SearchTestSupport.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "support/controls/ScreenWindow.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

using platform::foundation::UserDefaults;
using platform::ui::IndexPath;
using platform::ui::TableView;

// Exercises the three search pickers, first on their own and then as popovers of the search tab. A
// picker reads its rows from the user defaults or from lists held in the shell, fills them from
// scripted replies where needed, and passes a chosen term to its delegate, which Chooser records.
// Saved searches live in two parallel lists, queries and ids, so the tests check both after each
// change. Replies are queued before the action that asks for them, and the virtual clock then runs
// until the picker has settled.
struct Chooser : SearchPickerDelegate {
  void updateSearch(const std::string& term) override { terms.push_back(term); }
  std::vector<std::string> terms;
};

// Asks the data source directly instead of reading cells on screen. The table argument matters:
// the recent searches picker serves its full list and its filtered results from one source and
// tells them apart by the table. Only section 0 is read.
std::vector<std::string> rowTexts(platform::ui::TableViewDataSource& source, TableView& table) {
  std::vector<std::string> texts;
  for (int row = 0; row < source.numberOfRows(table, 0); ++row)
    texts.push_back(source.cellForRow(table, IndexPath::forRow(row, 0))->textLabel()->text());
  return texts;
}

class SearchPickersTest : public SearchScreenTest {
 protected:
  std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(SearchPickersTest, RecentSearchesFilterPickAndClear) {
  auto picker = RecentSearchesView::initWithDelegate(chooser);
  picker->view();
  EXPECT_EQ(picker->title(), "Recent Searches");
  // Loading the view is enough to leave an array in the store, even before anything has been
  // searched.
  EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("recentsearches").isArray());
  UserDefaults::standardUserDefaults().setObject(
      platform::foundation::Value(platform::foundation::Array{platform::foundation::Value(std::string("Rock music")),
                                                               platform::foundation::Value(std::string("jazz")),
                                                               platform::foundation::Value(std::string("rockets"))}),
      "recentsearches");
  // The first picker has already loaded, so a new one is made to read the replaced store.
  picker = RecentSearchesView::initWithDelegate(chooser);
  picker->view();
  EXPECT_EQ(rowTexts(*picker, *picker->tableView), (std::vector<std::string>{"Rock music", "jazz", "rockets"}));

  auto results = picker->searchDisplay->searchResultsTableView();
  picker->sBar->setText("ROCK");
  picker->shouldReloadTableForSearchString(*picker->searchDisplay, "ROCK");
  // Row 0 offers the typed text itself, and the matches follow from row 1. Matching ignores case,
  // so "ROCK" finds "Rock music" and "rockets" but not "jazz".
  EXPECT_EQ(rowTexts(*picker, *results), (std::vector<std::string>{"ROCK", "Rock music", "rockets"}));
  picker->didSelectRow(*results, IndexPath::forRow(2, 0));  // a match: the store is unchanged
  picker->didSelectRow(*results, IndexPath::forRow(0, 0));  // the typed text: added once
  picker->searchButtonClicked(*picker->sBar);
  picker->didSelectRow(*picker->tableView, IndexPath::forRow(1, 0));
  // Four picks give four terms: "rockets" from row 2, "ROCK" from row 0, "ROCK" again from the
  // search button, and "jazz" from the full list. Only "ROCK" was new, so the store grows from
  // three entries to four, with the new one last.
  EXPECT_EQ(chooser->terms, (std::vector<std::string>{"rockets", "ROCK", "ROCK", "jazz"}));
  EXPECT_EQ(picker->recentSearches, (std::vector<std::string>{"Rock music", "jazz", "rockets", "ROCK"}));

  ASSERT_TRUE(picker->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(picker->navigationItem()->rightBarButtonItem()->title(), "Clear Recents");
  picker->clearRecentSearches();
  EXPECT_TRUE(picker->recentSearches.empty());
  // Clearing has to reach the store as well as the list in memory, or the next picker would bring
  // the old terms back.
  EXPECT_TRUE(UserDefaults::standardUserDefaults().arrayForKey("recentsearches").empty());
}

TEST_F(SearchPickersTest, SavedSearchesLoadOnlyWhenNotHeld) {
  ScriptedService service{"/saved_searches.json"};
  shell.queries = {"held"};
  shell.ids = {"1"};
  // This flag marks the lists as already held, so loading the view creates no client and sends no
  // request.
  shell.fetched = true;
  auto picker = SavedSearchesView::initWithDelegate(chooser);
  picker->view();
  EXPECT_FALSE(picker->twitterClient);
  EXPECT_TRUE(service.requests.empty());
  EXPECT_EQ(rowTexts(*picker, *picker->tableView), (std::vector<std::string>{"held"}));

  // A refresh empties both lists first, so a failure leaves the placeholder row.
  service.reply("{\"error\":\"down\"}", 500);
  picker->reloadSavedSearches();
  settleOn(picker);
  EXPECT_EQ(rowTexts(*picker, *picker->tableView), (std::vector<std::string>{"No Saved Searches"}));
  // The placeholder is drawn disabled to show that it is not a search.
  EXPECT_FALSE(picker->cellForRow(*picker->tableView, IndexPath::forRow(0, 0))->textLabel()->isEnabled());

  // The reply mixes good entries with an id that is not a number and a null entry. Both bad ones
  // are skipped whole, so neither list gets a half entry and index i still names the same search
  // in both. The last id is the largest unsigned 64-bit value and has to survive as exact decimal
  // text.
  service.reply(R"([{"id":5,"query":"one"},{"id":"bad","query":"skipped"},{"id":18446744073709551615,"query":"two"},null])");
  picker->reloadSavedSearches();
  settleOn(picker);
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"5", "18446744073709551615"}));
  EXPECT_TRUE(shell.fetched);
  picker->didSelectRow(*picker->tableView, IndexPath::forRow(1, 0));
  EXPECT_EQ(chooser->terms, (std::vector<std::string>{"two"}));
}

TEST_F(SearchPickersTest, ADeletionLeavesBothListsOnlyWhenConfirmed) {
  ScriptedService destroy{"/saved_searches/destroy/"};
  shell.queries = {"a", "b", "c"};
  shell.ids = {"1", "2", "3"};
  shell.fetched = true;
  auto picker = SavedSearchesView::initWithDelegate(chooser);
  picker->view();
  auto& table = *picker->tableView;
  table.reloadData();

  destroy.reply("{\"error\":\"Not yours\"}", 403);
  // Row 1 holds "b" with id 2, and it is the id that goes into the request's path.
  picker->commitEditingStyle(table, platform::ui::TableViewCell::EditingStyle::Delete, IndexPath::forRow(1, 0));
  // The id is held while the request is on its way, and that is what turns the second deletion
  // away.
  ASSERT_TRUE(picker->deletingID);
  EXPECT_TRUE(picker->cellForRow(table, IndexPath::forRow(1, 0))->accessoryView());  // busy until the reply
  // A second deletion while one is in flight keeps its pair and says so.
  picker->commitEditingStyle(table, platform::ui::TableViewCell::EditingStyle::Delete, IndexPath::forRow(0, 0));
  EXPECT_EQ(shell.notices.back(), "Please wait until the last change is done.");
  settleOn(picker);
  // The refusal leaves both lists whole, and the error text from the reply body becomes the
  // notice.
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(shell.notices.back(), "Not yours");
  EXPECT_NE(destroy.requests.at(0).url.find("/saved_searches/destroy/2.json"), std::string::npos);

  destroy.reply(R"({"id":2,"query":"b"})");
  picker->commitEditingStyle(table, platform::ui::TableViewCell::EditingStyle::Delete, IndexPath::forRow(1, 0));
  // The lists change under the picker before the reply (the results screen adds one in front).
  shell.queries.insert(shell.queries.begin(), "z");
  shell.ids.insert(shell.ids.begin(), "26");
  // The table has to know about the added row before the reply takes one away.
  table.reloadData();
  settleOn(picker);
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"z", "a", "c"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"26", "1", "3"}));
  EXPECT_EQ(rowTexts(*picker, table), (std::vector<std::string>{"z", "a", "c"}));
}

// Off screen, a memory warning unloads the picker while a deletion is on its way: the confirmed deletion
// still leaves both lists, and the next load shows what remains.
TEST_F(SearchPickersTest, AnUnloadedPickerStillTakesAConfirmedDeletion) {
  ScriptedService destroy{"/saved_searches/destroy/"};
  shell.queries = {"a", "b"};
  shell.ids = {"1", "2"};
  shell.fetched = true;
  auto picker = SavedSearchesView::initWithDelegate(chooser);
  picker->view();
  picker->tableView->reloadData();
  destroy.reply(R"({"id":1,"query":"a"})");
  picker->commitEditingStyle(*picker->tableView, platform::ui::TableViewCell::EditingStyle::Delete,
                             IndexPath::forRow(0, 0));
  platform::ui::TestDriver::memoryWarning();
  // The rest of the test means nothing unless the view is really gone, so this stops it.
  ASSERT_FALSE(picker->isViewLoaded());
  EXPECT_FALSE(picker->tableView);
  // The local pointer keeps the picker alive, so the reply still has a receiver although no table
  // is left to update.
  settleOn(picker);
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"b"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"2"}));
  picker->view();
  ASSERT_TRUE(picker->tableView);
  EXPECT_EQ(rowTexts(*picker, *picker->tableView), (std::vector<std::string>{"b"}));
}

TEST_F(SearchPickersTest, TrendsFillOnceAndPickNames) {
  ScriptedService service{"/trends/1.json"};
  service.reply(R"([{"trends":[{"name":"#one"},{"name":"two"},{"name":null}]}])");
  // Two replies are queued because two requests go out: one from loading the view and one from the
  // extra press.
  service.reply(R"([{"trends":[{"name":"#one"},{"name":"two"}]}])");
  auto picker = TrendsViewController::initWithDelegate(chooser);
  picker->view();
  EXPECT_EQ(picker->title(), "Twitter Trends");
  picker->getCurrentTrends();  // a second press before the first reply
  EXPECT_EQ(picker->requests.size(), 2u);
  ASSERT_TRUE(clock.runUntil([&] { return picker->requests.empty(); }, 20));
  // Each reply replaces the names instead of adding to them; otherwise the second would double the
  // list. The null name in the first reply is skipped.
  EXPECT_EQ(shell.trendNames, (std::vector<std::string>{"#one", "two"}));
  EXPECT_EQ(picker->titleForHeader(*picker->tableView, 0), "Current Top 10 Trends");
  picker->didSelectRow(*picker->tableView, IndexPath::forRow(1, 0));
  EXPECT_EQ(chooser->terms, (std::vector<std::string>{"two"}));

  // These are an empty list, an object where a list belongs, an entry without trends, an entry
  // with none, and a null entry. Each has to clear the names of the earlier good reply and leave
  // the placeholder.
  const char* unusable[] = {"[]", "{}", "[{}]", "[{\"trends\":[]}]", "[null]"};
  for (const char* body : unusable) {
    SCOPED_TRACE(body);
    service.reply(body);
    picker->reloadTrends();
    ASSERT_TRUE(clock.runUntil([&] { return picker->requests.empty(); }, 20));
    EXPECT_EQ(rowTexts(*picker, *picker->tableView), (std::vector<std::string>{"No Trends"}));
  }
  picker->didSelectRow(*picker->tableView, IndexPath::forRow(0, 0));
  // The one term is "two" from before; picking the placeholder sends nothing.
  EXPECT_EQ(chooser->terms.size(), 1u);
}

TEST_F(SearchPickersTest, TheTabOpensOnePickerAtATimeAndASecondPressCloses) {
  load();
  ScriptedService saved{"/saved_searches.json"};
  // The fallback answers requests that have no queued reply, so the number of loads does not
  // matter here.
  saved.fallback = "[]";
  ScreenWindow shown(screen);
  ASSERT_TRUE(shown.tap(ControlFinder::Query::image("savedsearches.png")));
  // The controller is checked first because the lines below dereference it.
  ASSERT_TRUE(screen->popoverController && screen->popoverController->isPopoverVisible());
  EXPECT_TRUE(screen->showingSaved);
  EXPECT_EQ(screen->popoverController->popoverContentSize().width, 320);
  EXPECT_EQ(screen->popoverController->popoverContentSize().height, 524);
  ASSERT_TRUE(shown.tap(ControlFinder::Query::image("trends.png")));
  EXPECT_TRUE(screen->showingTrends);
  // Opening one picker has to clear the other's flag, since the flags decide whether the next
  // press on a button opens or closes.
  EXPECT_FALSE(screen->showingSaved);
  ASSERT_TRUE(shown.tap(ControlFinder::Query::image("trends.png")));
  // Closing hides the popover but leaves the controller set, so it can still be asked.
  EXPECT_FALSE(screen->popoverController->isPopoverVisible());
  EXPECT_FALSE(screen->showingTrends);
  // The tab opens the recent searches when it appears without results.
  screen->viewDidAppear(false);
  EXPECT_TRUE(screen->showingRecents);
}

// A turn closes the picker on screen and gives the pane the new orientation's bubble at once, both in
// portrait-to-landscape and back.
TEST_F(SearchPickersTest, ATurnClosesThePickerAndTurnsTheBubble) {
  using platform::ui::ControllerTestDriver;
  using platform::ui::Device;
  load();
  ScriptedService trends{"/trends/1.json"};
  trends.fallback = "[]";
  // Starting upright makes the first turn below a real change of orientation.
  ControllerTestDriver::rotate(Device::Portrait);
  ScreenWindow shown(screen);
  struct Turn {
    int orientation;
    const char* bubble;
  };
  // The order matters: the second turn starts from the landscape left by the first.
  for (const Turn& turn : {Turn{Device::LandscapeLeft, "sideBubble.png"}, Turn{Device::Portrait, "topBubble.png"}}) {
    SCOPED_TRACE(turn.bubble);
    // This opens a picker in each round only because the turn before closed the last one;
    // otherwise the press would close it.
    ASSERT_TRUE(shown.tap(ControlFinder::Query::image("trends.png")));
    // The copy keeps this picker reachable even if the screen lets go of it during the turn.
    const auto picker = screen->popoverController;
    ASSERT_TRUE(picker && picker->isPopoverVisible());
    ControllerTestDriver::rotate(turn.orientation);
    EXPECT_FALSE(picker->isPopoverVisible()) << "the picker closes with the turn";
    ASSERT_TRUE(screen->topBubble);
    EXPECT_EQ(screen->topBubble->image(), BundleImages::named(turn.bubble));
  }
  // The orientation is set on the shared device, not on this fixture, so it is put back to
  // portrait for the tests that follow.
  ControllerTestDriver::rotate(Device::Portrait);
}

}  // namespace
}  // namespace veltrin::testing
