// The recent, saved and trend pickers over the recording shell and scripted replies.
#include <gtest/gtest.h>

#include "Classes/search/RecentSearchesView.h"
#include "Classes/search/SavedSearchesView.h"
#include "Classes/search/TrendsViewController.h"
#include "SearchTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

using platform::foundation::UserDefaults;
using platform::ui::IndexPath;
using platform::ui::TableView;

struct Chooser : SearchPickerDelegate {
  void updateSearch(const std::string& term) override { terms.push_back(term); }
  std::vector<std::string> terms;
};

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
  EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("recentsearches").isArray());
  UserDefaults::standardUserDefaults().setObject(
      platform::foundation::Value(platform::foundation::Array{platform::foundation::Value(std::string("Rock music")),
                                                               platform::foundation::Value(std::string("jazz")),
                                                               platform::foundation::Value(std::string("rockets"))}),
      "recentsearches");
  picker = RecentSearchesView::initWithDelegate(chooser);
  picker->view();
  EXPECT_EQ(rowTexts(*picker, *picker->tableView), (std::vector<std::string>{"Rock music", "jazz", "rockets"}));

  auto results = picker->searchDisplay->searchResultsTableView();
  picker->sBar->setText("ROCK");
  picker->shouldReloadTableForSearchString(*picker->searchDisplay, "ROCK");
  EXPECT_EQ(rowTexts(*picker, *results), (std::vector<std::string>{"ROCK", "Rock music", "rockets"}));
  picker->didSelectRow(*results, IndexPath::forRow(2, 0));  // a match: the store is unchanged
  picker->didSelectRow(*results, IndexPath::forRow(0, 0));  // the typed text: added once
  picker->searchButtonClicked(*picker->sBar);
  picker->didSelectRow(*picker->tableView, IndexPath::forRow(1, 0));
  EXPECT_EQ(chooser->terms, (std::vector<std::string>{"rockets", "ROCK", "ROCK", "jazz"}));
  EXPECT_EQ(picker->recentSearches, (std::vector<std::string>{"Rock music", "jazz", "rockets", "ROCK"}));

  ASSERT_TRUE(picker->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(picker->navigationItem()->rightBarButtonItem()->title(), "Clear Recents");
  picker->clearRecentSearches();
  EXPECT_TRUE(picker->recentSearches.empty());
  EXPECT_TRUE(UserDefaults::standardUserDefaults().arrayForKey("recentsearches").empty());
}

TEST_F(SearchPickersTest, SavedSearchesLoadOnlyWhenNotHeld) {
  ScriptedService service{"/saved_searches.json"};
  shell.queries = {"held"};
  shell.ids = {"1"};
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
  EXPECT_FALSE(picker->cellForRow(*picker->tableView, IndexPath::forRow(0, 0))->textLabel()->isEnabled());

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
  picker->commitEditingStyle(table, platform::ui::TableViewCell::EditingStyle::Delete, IndexPath::forRow(1, 0));
  ASSERT_TRUE(picker->deletingID);
  EXPECT_TRUE(picker->cellForRow(table, IndexPath::forRow(1, 0))->accessoryView());  // busy until the reply
  // A second deletion while one is in flight keeps its pair and says so.
  picker->commitEditingStyle(table, platform::ui::TableViewCell::EditingStyle::Delete, IndexPath::forRow(0, 0));
  EXPECT_EQ(shell.notices.back(), "Please wait until the last change is done.");
  settleOn(picker);
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(shell.notices.back(), "Not yours");
  EXPECT_NE(destroy.requests.at(0).url.find("/saved_searches/destroy/2.json"), std::string::npos);

  destroy.reply(R"({"id":2,"query":"b"})");
  picker->commitEditingStyle(table, platform::ui::TableViewCell::EditingStyle::Delete, IndexPath::forRow(1, 0));
  // The lists change under the picker before the reply (the results screen adds one in front).
  shell.queries.insert(shell.queries.begin(), "z");
  shell.ids.insert(shell.ids.begin(), "26");
  table.reloadData();
  settleOn(picker);
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"z", "a", "c"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"26", "1", "3"}));
  EXPECT_EQ(rowTexts(*picker, table), (std::vector<std::string>{"z", "a", "c"}));
}

TEST_F(SearchPickersTest, TrendsFillOnceAndPickNames) {
  ScriptedService service{"/trends/1.json"};
  service.reply(R"([{"trends":[{"name":"#one"},{"name":"two"},{"name":null}]}])");
  service.reply(R"([{"trends":[{"name":"#one"},{"name":"two"}]}])");
  auto picker = TrendsViewController::initWithDelegate(chooser);
  picker->view();
  EXPECT_EQ(picker->title(), "Twitter Trends");
  picker->getCurrentTrends();  // a second press before the first reply
  EXPECT_EQ(picker->requests.size(), 2u);
  ASSERT_TRUE(clock.runUntil([&] { return picker->requests.empty(); }, 20));
  EXPECT_EQ(shell.trendNames, (std::vector<std::string>{"#one", "two"}));
  EXPECT_EQ(picker->titleForHeader(*picker->tableView, 0), "Current Top 10 Trends");
  picker->didSelectRow(*picker->tableView, IndexPath::forRow(1, 0));
  EXPECT_EQ(chooser->terms, (std::vector<std::string>{"two"}));

  const char* unusable[] = {"[]", "{}", "[{}]", "[{\"trends\":[]}]", "[null]"};
  for (const char* body : unusable) {
    SCOPED_TRACE(body);
    service.reply(body);
    picker->reloadTrends();
    ASSERT_TRUE(clock.runUntil([&] { return picker->requests.empty(); }, 20));
    EXPECT_EQ(rowTexts(*picker, *picker->tableView), (std::vector<std::string>{"No Trends"}));
  }
  picker->didSelectRow(*picker->tableView, IndexPath::forRow(0, 0));
  EXPECT_EQ(chooser->terms.size(), 1u);
}

TEST_F(SearchPickersTest, TheTabOpensOnePickerAtATimeAndASecondPressCloses) {
  load();
  ScriptedService saved{"/saved_searches.json"};
  saved.fallback = "[]";
  ScreenWindow shown(screen);
  ASSERT_TRUE(shown.tap(ControlFinder::Query::image("savedsearches.png")));
  ASSERT_TRUE(screen->popoverController && screen->popoverController->isPopoverVisible());
  EXPECT_TRUE(screen->showingSaved);
  EXPECT_EQ(screen->popoverController->popoverContentSize().width, 320);
  EXPECT_EQ(screen->popoverController->popoverContentSize().height, 524);
  ASSERT_TRUE(shown.tap(ControlFinder::Query::image("trends.png")));
  EXPECT_TRUE(screen->showingTrends);
  EXPECT_FALSE(screen->showingSaved);
  ASSERT_TRUE(shown.tap(ControlFinder::Query::image("trends.png")));
  EXPECT_FALSE(screen->popoverController->isPopoverVisible());
  EXPECT_FALSE(screen->showingTrends);
  // The tab opens the recent searches when it appears without results.
  screen->viewDidAppear(false);
  EXPECT_TRUE(screen->showingRecents);
}

}  // namespace
}  // namespace veltrin::testing
