// The search tab over scripted replies: bodies, paging, the "Load More" row, the pull, recents, finding a
// user, saving the term and an account change.
#include <gtest/gtest.h>

#include "Classes/search/RecentSearchesStore.h"
#include "Classes/search/RecentSearchesView.h"
#include "SearchTestSupport.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/display/ViewRenderer.h"
#include "DrawnTexts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"
#include "support/controls/FoundControl.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

using platform::foundation::UserDefaults;
using platform::ui::IndexPath;

class SearchViewTest : public SearchScreenTest {
 protected:
  void SetUp() override {
    SearchScreenTest::SetUp();
    load();
  }
  void TearDown() override {
    if (window) platform::ui::ViewController::windowWillGoAway(*window);
    SearchScreenTest::TearDown();
  }
  // Taps a button of the tab's toolbar by the image it shows, the screen in a window as the tab shows it.
  bool tapToolbar(const std::string& image) {
    if (!window) {
      window = std::make_shared<platform::ui::Window>();
      window->makeKeyAndVisible();
      platform::ui::ViewController::setRootViewController(*window, screen);
    }
    return ControlFinder::byImage(*window, image).tap();
  }
  void search(const std::string& term) {
    screen->updateSearch(term);
    settle();
  }
  void tapRow(int row) { screen->didSelectRow(*screen->tableView, IndexPath::forRow(row, 0)); }
  // Drags the table to the offset and lets go.
  void pullTo(double y) {
    auto& table = *screen->tableView;
    table.setContentOffset({0, y}, false);
    screen->scrollViewDidEndDragging(table, false);
  }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& v : UserDefaults::standardUserDefaults().arrayForKey("recentsearches")) out.push_back(*v.asString());
    return out;
  }

  // The recent searches picker the tab shows in its popover; null when none is up.
  std::shared_ptr<RecentSearchesView> recentsPicker() {
    if (!screen->popoverController || !screen->popoverController->isPopoverVisible()) return nullptr;
    auto navigation =
        std::dynamic_pointer_cast<platform::ui::NavigationController>(screen->popoverController->contentViewController());
    return navigation ? std::dynamic_pointer_cast<RecentSearchesView>(navigation->topViewController()) : nullptr;
  }
  // The texts a drawing of `view` shows inside its bounds, in the order drawn.
  static std::vector<std::string> drawnTextsIn(platform::ui::View& view) {
    platform::ui::TestDriver::layoutAndDisplayWindows();
    const platform::graphics::Rect area({0, 0}, view.bounds().size);
    gallery::DrawnTexts record;
    platform::display::ViewRenderer straight;  // each view drawn in place: the texts are noted where they land
    straight.setKeepsSurfaces(false);
    (void)straight.renderToImage(view);
    std::vector<std::string> texts;
    for (const auto& text : record.texts()) {
      const auto at = text.toDevice.apply(text.command.rect);
      if (area.contains({at.midX(), at.midY()})) texts.push_back(text.command.text);
    }
    return texts;
  }

  ScriptedService service{"/search.json"};
  std::shared_ptr<platform::ui::Window> window;
};

TEST_F(SearchViewTest, BodiesCarryTheTermEncodedOnce) {
  struct BodyCase {
    const char* term;
    const char* bar;
    const char* body;
  };
  const BodyCase cases[] = {
      {"a.b~c", "a.b~c", "q=a%2Eb%7Ec&rpp=40"},
      {"#tag", "#tag", "q=%23tag&rpp=40"},
      {"%20%23tag%0A", "#tag", "q=%23tag&rpp=40"},  // blanks around the words go, escaped or not
      {"%23caf%C3%A9", "#café", "q=%23caf%C3%A9&rpp=40"},  // a tag link's escapes are decoded once
      {"100%", "100%", "q=100%25&rpp=40"},                  // a lone "%" stays as typed
      // A blank term searches nothing; the last search stays.
      {"", "100%", nullptr},
      {"%20%20", "100%", nullptr},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.term);
    service.requests.clear();
    search(c.term);
    if (!c.body) {
      EXPECT_TRUE(service.requests.empty());
    } else {
      ASSERT_EQ(service.requests.size(), 1u);
      EXPECT_EQ(service.requests[0].method, "POST");
      EXPECT_EQ(service.requests[0].body, c.body);
    }
    EXPECT_EQ(screen->searchBar->text(), c.bar);
  }
  EXPECT_EQ(stored(), (std::vector<std::string>{"a.b~c", "#tag", "#café", "100%"}));
}

// Words typed with blanks around them, in the tab's field or in the recent searches' field, end with
// Return: the search goes out for the words alone, the bar shows them, and the recent searches, drawn when
// their button opens them again, list the stored words once, with no second, indented entry.
TEST_F(SearchViewTest, BlanksAroundTypedWordsAreNeitherSentNorStored) {
  using platform::display::KeyboardRouter;
  struct Field {
    const char* where;
    bool inPicker;
  };
  // Spaces, and the wide spaces a CJK input puts in.
  const std::string typings[] = {"  coffee  ", "\u3000coffee\u3000"};
  for (const Field field : {Field{"the recent searches' field", true}, Field{"the tab's field", false}}) {
    for (const std::string& typed : typings) {
      SCOPED_TRACE(std::string(field.where) + ", typed \"" + typed + "\"");
      UserDefaults::standardUserDefaults().setObject(
          platform::foundation::Value(platform::foundation::Array{platform::foundation::Value(std::string("coffee"))}),
          RecentSearchesStore::kKey);
      screen = SearchView::create();
      ScreenWindow shown(screen);
      auto picker = recentsPicker();
      ASSERT_NE(picker, nullptr) << "the tab came on screen without its recent searches";
      const std::shared_ptr<platform::ui::SearchBar> bar = field.inPicker ? picker->sBar : screen->searchBar;
      if (!field.inPicker) {
        ASSERT_TRUE(FoundControl(screen->tableView, screen->tableView->bounds(), nullptr, -1, "the results").tap());
      }
      ASSERT_TRUE(FoundControl(bar, bar->bounds(), nullptr, -1, field.where).tap());
      ASSERT_TRUE(bar->isFirstResponder()) << "the tap did not reach the field";
      ASSERT_TRUE(KeyboardRouter::insertText(typed));
      service.requests.clear();
      service.reply(pageJSON(1, 2, std::nullopt));
      ASSERT_TRUE(KeyboardRouter::pressReturn()) << "the field took no Return";
      settle();
      ASSERT_EQ(service.requests.size(), 1u);
      EXPECT_EQ(service.requests[0].body, "q=coffee&rpp=40");
      EXPECT_EQ(drawnTextsIn(*screen->searchBar), (std::vector<std::string>{"coffee"}));
      EXPECT_EQ(RecentSearchesStore::load(), (std::vector<std::string>{"coffee"}));
      EXPECT_EQ(screen->recentSearchesArray, (std::vector<std::string>{"coffee"}));

      ASSERT_EQ(recentsPicker(), nullptr) << "the search left the picker up";
      ASSERT_TRUE(FoundControl(screen->b3, screen->b3->bounds(), nullptr, -1, "the recent searches' button").tap());
      picker = recentsPicker();
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(drawnTextsIn(*picker->tableView), (std::vector<std::string>{"coffee"}));
    }
  }
}

TEST_F(SearchViewTest, PagesFillTheListAndTheLoadMoreRowFetchesOrLeaves) {
  service.reply(pageJSON(1, 40, "?page=2&max_id=99&q=x&rpp=40"));
  search("x");
  EXPECT_EQ(rows(), 41);
  EXPECT_EQ(screen->heightForRow(*screen->tableView, IndexPath::forRow(40, 0)), 60);
  EXPECT_FALSE(screen->topView->isHidden());
  ASSERT_TRUE(screen->activeResult);
  EXPECT_EQ(screen->activeResult->ID(), 1u);
  auto loadMore = screen->cellForRow(*screen->tableView, IndexPath::forRow(40, 0));
  EXPECT_EQ(loadMore->reuseIdentifier(), "loadcell");

  service.reply(pageJSON(41, 5, std::nullopt));
  tapRow(40);
  settle();
  EXPECT_EQ(service.requests.back().body, "page=2&max_id=99&q=x&rpp=40");
  EXPECT_EQ(rows(), 46);
  EXPECT_EQ(screen->searchResults.back()->ID(), 45u);
  EXPECT_EQ(screen->activeResult->ID(), 1u);

  // No next page is known: the row goes without a request.
  const auto requests = service.requests.size();
  tapRow(45);
  EXPECT_EQ(service.requests.size(), requests);
  EXPECT_EQ(rows(), 45);
}

// Results scrolled far down, then a search with fewer: the new rows show from the top, not an empty
// stretch past their end.
TEST_F(SearchViewTest, ANewSearchStartsAtTheTopOfItsResults) {
  service.reply(pageJSON(1, 40, std::nullopt));
  search("x");
  auto& table = *screen->tableView;
  table.setContentOffset({0, 3000});
  ASSERT_EQ(table.contentOffset().y, 3000);
  service.reply(pageJSON(100, 3, std::nullopt));
  search("y");
  EXPECT_EQ(rows(), 4);
  EXPECT_EQ(table.contentOffset().y, 0);
  const auto visible = table.indexPathsForVisibleRows();
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.front().row, 0);
}

TEST_F(SearchViewTest, AnEmptyNextPageRemovesTheRow) {
  service.reply(pageJSON(1, 3, "?page=2&q=x"));
  search("x");
  ASSERT_EQ(rows(), 4);
  service.reply(pageJSON(1, 0, std::nullopt));
  tapRow(3);
  settle();
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(screen->PullRefreshNoTimeView->state(), PullHeaderNormal);
}

TEST_F(SearchViewTest, RepliesThatAreNotResultsChangeNothing) {
  service.reply(pageJSON(1, 3, "?page=2&q=x"));
  search("x");
  const char* bad[] = {"[1,2]", "\"text\"", "{\"results\":{}}", "{\"results\":[null,1,\"x\"]}", "not json"};
  for (const char* body : bad) {
    SCOPED_TRACE(body);
    service.reply(body);
    screen->doRefresh();
    settle();
    EXPECT_EQ(screen->searchResults.size(), 3u);
  }
  service.reply("{\"error\":\"Rate limited\"}", 400);
  screen->doRefresh();
  settle();
  EXPECT_EQ(shell.notices.back(), "Rate limited");
  service.reply("{}", 500);
  screen->doRefresh();
  settle();
  EXPECT_EQ(shell.notices.back(), "Error Loading");
  const int hiddenBefore = shell.hidden;
  clock.advance(1.0);
  EXPECT_EQ(shell.hidden, hiddenBefore + 1);
  EXPECT_EQ(screen->searchResults.size(), 3u);
}

TEST_F(SearchViewTest, APullPastTheThresholdRunsTheQueryAgain) {
  pullTo(-95);  // no term yet
  EXPECT_TRUE(service.requests.empty());
  service.reply(pageJSON(1, 2, std::nullopt));
  search("x");
  pullTo(-89);
  EXPECT_FALSE(screen->twitterClient);
  service.reply(pageJSON(10, 3, std::nullopt));
  pullTo(-90);
  ASSERT_TRUE(screen->twitterClient);
  EXPECT_EQ(screen->PullRefreshNoTimeView->state(), PullHeaderLoading);
  EXPECT_EQ(screen->tableView->contentInset().top, 85);
  // The old rows stay until the reply replaces them.
  EXPECT_EQ(screen->searchResults.size(), 2u);
  settle();
  EXPECT_EQ(screen->searchResults.size(), 3u);
  EXPECT_EQ(screen->searchResults.front()->ID(), 10u);
  EXPECT_EQ(screen->PullRefreshNoTimeView->state(), PullHeaderNormal);
  EXPECT_FALSE(screen->isReloading());
  // The pane goes on showing the result it showed.
  EXPECT_EQ(screen->activeResult->ID(), 1u);
}

TEST_F(SearchViewTest, ANewSearchCancelsTheLiveOneAndEmptiesTheList) {
  service.reply(pageJSON(1, 2, std::nullopt));
  search("first");
  service.reply(pageJSON(100, 1, std::nullopt));
  service.reply(pageJSON(200, 1, std::nullopt));
  screen->updateSearch("second");
  EXPECT_TRUE(screen->searchResults.empty());
  screen->updateSearch("third");
  settle();
  // Only the last query's reply reached the screen.
  ASSERT_EQ(screen->searchResults.size(), 1u);
  EXPECT_EQ(screen->searchTerm, "third");
  EXPECT_EQ(stored(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(SearchViewTest, FindUserNeedsANameAndOpensTheProfile) {
  ASSERT_TRUE(tapToolbar("finduser.png"));
  EXPECT_FALSE(screen->twitterClient);
  ASSERT_TRUE(screen->alert);
  EXPECT_EQ(screen->alert->title(), "Invalid username");
  EXPECT_EQ(screen->alert->message(), "Please input a username in the search field to find a user on Twitter.");
  // The alert holds every tap until it is answered.
  ASSERT_TRUE(platform::ui::ControllerTestDriver::answerAlert(0));

  ScriptedService users{"/users/show.json"};
  users.reply(R"({"id":42,"screen_name":"carol","name":"Carol","profile_image_url":"http://img.test/c_normal.png",)"
              R"("description":"hi","url":null,"location":"Here","statuses_count":3,"favourites_count":1,)"
              R"("friends_count":2,"followers_count":9,"created_at":"Mon Jan 01 00:00:00 +0000 2007","verified":true})");
  screen->searchBar->setText("carol");
  ASSERT_TRUE(tapToolbar("finduser.png"));
  settle();
  ASSERT_EQ(shell.users.size(), 1u);
  EXPECT_EQ(shell.users[0]->username().text(), "carol");
  EXPECT_EQ(shell.users[0]->profileImageURL().text(), "http://img.test/c_bigger.png");
  EXPECT_NE(users.requests[0].url.find("screen_name=carol"), std::string::npos);

  users.reply("[]");
  ASSERT_TRUE(tapToolbar("finduser.png"));
  settle();
  EXPECT_EQ(screen->alert->title(), "Not Found");
  EXPECT_EQ(screen->alert->message(), "User not Found.");
}

TEST_F(SearchViewTest, ConfirmedSavesJoinOnlyFetchedLists) {
  ScriptedService saves{"/saved_searches/create.json"};
  ASSERT_TRUE(tapToolbar("savesearch.png"));  // no term: nothing
  EXPECT_TRUE(saves.requests.empty());
  service.reply(pageJSON(1, 1, std::nullopt));
  search("#tag");
  screen->searchBar->setText("edited");
  saves.reply(R"({"id":77,"query":"#tag"})");
  ASSERT_TRUE(tapToolbar("savesearch.png"));
  settle();
  ASSERT_EQ(saves.requests.size(), 1u);
  EXPECT_EQ(saves.requests[0].body, "query=%23tag");
  EXPECT_TRUE(shell.queries.empty());  // never fetched: the picker loads them whole

  shell.fetched = true;
  saves.reply(R"({"id":78,"query":"#tag"})");
  ASSERT_TRUE(tapToolbar("savesearch.png"));
  settle();
  EXPECT_EQ(shell.queries, (std::vector<std::string>{"#tag"}));
  EXPECT_EQ(shell.ids, (std::vector<std::string>{"78"}));
}

TEST_F(SearchViewTest, AnAccountChangeForgetsResultsAndSavedSearchesButKeepsTheTerm) {
  service.reply(pageJSON(1, 2, std::nullopt));
  search("x");
  tapRow(1);
  ASSERT_TRUE(screen->activeResult);
  shell.queries = {"a"};
  shell.ids = {"1"};
  shell.fetched = true;
  screen->changeAccounts();
  // The pane acts on no result the list no longer holds: it shows nothing until one is chosen again.
  EXPECT_FALSE(screen->activeResult);
  EXPECT_FALSE(screen->pane->activeStatus);
  EXPECT_TRUE(screen->topView->isHidden());
  EXPECT_TRUE(screen->searchResults.empty());
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(shell.queries.empty() && shell.ids.empty());
  EXPECT_FALSE(shell.fetched);
  EXPECT_EQ(screen->searchBar->text(), "x");
  service.reply(pageJSON(5, 1, std::nullopt));
  pullTo(-100);
  settle();
  ASSERT_EQ(screen->searchResults.size(), 1u);
  EXPECT_EQ(screen->pane->activeStatus, screen->searchResults.front());
  EXPECT_FALSE(screen->topView->isHidden());
}

TEST_F(SearchViewTest, EditingTheTermChangesNothingUntilTheSearch) {
  service.reply(pageJSON(1, 3, std::nullopt));
  search("x");
  tapRow(2);
  ASSERT_EQ(screen->activeTweetIndex, 2);
  const int shownRows = rows();
  auto& bar = *screen->searchBar;
  ASSERT_TRUE(platform::ui::TestDriver::type(bar, "yz"));
  EXPECT_EQ(screen->activeTweetIndex, 2) << "the pane keeps its result";
  EXPECT_FALSE(bar.showsCancelButton());
  EXPECT_EQ(rows(), shownRows);
  bar.resignFirstResponder();
  EXPECT_EQ(bar.text(), "xyz");
  EXPECT_EQ(rows(), shownRows);
  EXPECT_EQ(screen->activeTweetIndex, 2);
}

TEST_F(SearchViewTest, SelectionSlidesThePaneAndStepsThroughResults) {
  service.reply(pageJSON(1, 10, std::nullopt));
  search("x");
  tapRow(7);
  EXPECT_TRUE(screen->sliden);
  EXPECT_EQ(screen->tableView->frame().origin.y, 351);
  EXPECT_EQ(screen->activeResult->ID(), 8u);
  screen->goToNextTweet();
  EXPECT_EQ(screen->activeResult->ID(), 9u);
  screen->goToPreviousTweet();
  screen->goToPreviousTweet();
  EXPECT_EQ(screen->activeResult->ID(), 7u);
  EXPECT_NE(screen->tweetContent->html().find("result 7"), std::string::npos);
  clock.advance(0.45);  // the row scrolls to the middle
  screen->hideTopView();
  EXPECT_FALSE(screen->sliden);
  EXPECT_EQ(screen->tableView->frame().origin.y, 44);
}

// The platform unloads the tab's view off screen: the results go with it, and the next load starts empty
// and searches again.
TEST_F(SearchViewTest, AfterAnUnloadTheTabStartsEmptyAndSearchesAgain) {
  service.reply(pageJSON(1, 2, std::nullopt));
  search("zebra");
  ASSERT_EQ(screen->searchResults.size(), 2u);
  const auto oldTable = screen->tableView;
  platform::ui::TestDriver::memoryWarning();
  ASSERT_FALSE(screen->isViewLoaded());
  EXPECT_TRUE(screen->searchResults.empty());
  EXPECT_FALSE(screen->tableView);
  EXPECT_FALSE(screen->searchBar);
  screen->view();
  ASSERT_TRUE(screen->tableView);
  EXPECT_NE(screen->tableView, oldTable);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
  service.reply(pageJSON(3, 1, std::nullopt));
  search("zebra");
  ASSERT_EQ(screen->searchResults.size(), 1u);
  EXPECT_EQ(screen->activeResult, screen->searchResults[0]);
}

TEST_F(SearchViewTest, TheMapParagraphNeedsAPlace) {
  service.reply(std::string("{\"results\":[") + resultJSON(1, "bob", "", R"("geo":{"coordinates":[48.85,2.35]})") + "," +
                resultJSON(2, "bob", "", R"("geo":{"coordinates":[95,2.35]})") + "]}");
  search("x");
  EXPECT_NE(screen->tweetContent->html().find("href=\"mapimage://48.85,2.35\""), std::string::npos);
  screen->goToNextTweet();
  EXPECT_EQ(screen->tweetContent->html().find("mapimage://"), std::string::npos);
}

TEST_F(SearchViewTest, TagLinksInThePaneSearchHere) {
  service.reply(pageJSON(1, 1, std::nullopt));
  search("x");
  auto request = platform::net::URLRequest::create("hash://%23caf%C3%A9");
  ASSERT_TRUE(request);
  EXPECT_FALSE(screen->webViewShouldStartLoadWithRequest(*screen->tweetContent, *request, 0, false));
  EXPECT_EQ(screen->searchTerm, "#café");
  settle();
}

}  // namespace
}  // namespace veltrin::testing
