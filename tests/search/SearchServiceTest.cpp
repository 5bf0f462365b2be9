// The search tab, the results screen and the pickers against the stand-in service, signed in by xAuth as
// its demo account.
#include <gtest/gtest.h>

#include <ctime>

#include "Classes/search/MapViewController.h"
#include "Classes/search/NearByMainViewController.h"
#include "Classes/search/RecentSearchesStore.h"
#include "Classes/search/RecentSearchesView.h"
#include "Classes/search/SavedSearchesView.h"
#include "Classes/search/SearchResultsViewController.h"
#include "Classes/search/TrendsViewController.h"
#include "SearchTestSupport.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "support/controls/FoundControl.h"
#include "support/controls/ScreenWindow.h"
#include "timeline/DemoSession.h"

namespace veltrin::testing {
namespace {

// Lets a picker be made without the search tab: a chosen term is written down here instead of
// being searched for.
struct ServiceChooser : SearchPickerDelegate {
  void updateSearch(const std::string& term) override { terms.push_back(term); }
  std::vector<std::string> terms;
};

// Runs the screens against the session's service instead of scripted replies, so the tests first
// post what they mean to find. A request leaves when a screen is driven, and settleOn turns the
// virtual clock until the reply has been handled; the outcome is then read from the screen's
// fields and from shell. What the service already holds is not assumed, which is why the posts use
// unusual words and the saved searches are counted from a starting number.
class SearchServiceTest : public ::testing::Test {
 protected:
  // The temporary home gives each test fresh settings.
  void SetUp() override {
    // The account's name comes from the session, so it has to start first. The screens ask shell
    // and the result objects ask model, so both are given the same name.
    session.start(clock, api);
    shell.username = session.name(0);
    model.username = session.name(0);
  }
  // The screen goes before the service does, so no request of its own is left running into the
  // stop.
  void TearDown() override {
    screen.reset();
    session.stop();
  }
  // Posts as account 0 and waits for the status. The place is a pair of latitude and longitude, in
  // that order, passed on as text. A refusal is reported but does not end the test, so later
  // checks on the post may fail as well.
  void post(const std::string& text, std::optional<std::pair<std::string, std::string>> place = std::nullopt) {
    int status = 0;
    session.call(
        0,
        [&](TwitterClient& client) {
          if (place)
            client.postInReplyToLattLongg(text, 0, place->first, place->second);
          else
            client.post(text, 0);
        },
        &status);
    EXPECT_EQ(status, 200);
  }
  // Waits up to 30 seconds of virtual time. An empty twitterClient counts as done, so call this
  // after the request has started. The ASSERT leaves only this helper, not the test that called
  // it, which goes on and reads whatever is there.
  template <typename Controller>
  void settleOn(const std::shared_ptr<Controller>& controller) {
    ASSERT_TRUE(clock.runUntil([&] { return !controller->twitterClient; }, 30)) << "no reply arrived";
  }

  // The members are built from the top and destroyed from the bottom: the temporary home is there
  // before the shells and the session, and goes after them.
  TempHome home;
  VirtualClock clock{static_cast<double>(std::time(nullptr))};
  FakeAppShell api;
  SearchModelShell model;
  RecordingSearchShell shell;
  DemoSession session;
  std::shared_ptr<SearchView> screen;
};

TEST_F(SearchServiceTest, TheTabSearchesAndPagesThroughTheService) {
  // 45 posts are more than one page of 40, which leaves 5 for the second.
  for (int i = 0; i < 45; ++i) post("zebracorn number " + std::to_string(i));
  screen = SearchView::create();
  screen->view();
  screen->updateSearch("zebracorn");
  settleOn(screen);
  // The last notice tells why a search failed. The empty check matters, since back() on an empty
  // vector is undefined.
  ASSERT_EQ(screen->searchResults.size(), 40u) << (shell.notices.empty() ? "" : shell.notices.back());
  EXPECT_TRUE(screen->paging.next_page.has_value());
  EXPECT_EQ(screen->numberOfRows(*screen->tableView, 0), 41);
  // Newest first: the last post, number 44, leads.
  EXPECT_EQ(screen->searchResults.front()->tweetText().text(), "zebracorn number 44");
  screen->didSelectRow(*screen->tableView, platform::ui::IndexPath::forRow(40, 0));
  settleOn(screen);
  EXPECT_EQ(screen->searchResults.size(), 45u);
  // The last page brought no next page: the row now leaves without a request.
  screen->didSelectRow(*screen->tableView, platform::ui::IndexPath::forRow(45, 0));
  // 45 results put the leftover next-page row at index 45. Tapping it drops the row and sends
  // nothing, so there is no reply to wait for.
  EXPECT_FALSE(screen->twitterClient);
  EXPECT_EQ(screen->numberOfRows(*screen->tableView, 0), 45);
}

// Return in a search field, empty or holding only spaces, searches nothing: no request leaves, nothing is
// stored and the recent searches stay as they were. A word typed there then searches the service. The
// recent searches picker's field, and the tab's own once a tap on the results has closed the picker.
TEST_F(SearchServiceTest, ReturnInASearchFieldSearchesNothingWhileItIsBlank) {
  using platform::display::KeyboardRouter;
  using platform::ui::SearchBar;
  using platform::ui::TestDriver;
  // Posted for the last part of the test, where the typed word has to find something.
  post("zebracorn in the field");
  auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
  const platform::foundation::Value stored(platform::foundation::Array{platform::foundation::Value(std::string("jazz"))});
  struct Field {
    const char* where;
    bool inPicker;
  };
  // Two fields and two kinds of blank make four runs, each with a new screen and the stored list
  // set back to one entry.
  for (const Field field : {Field{"the recent searches' field", true}, Field{"the tab's field", false}}) {
    for (const std::string blank : {"", "   "}) {
      SCOPED_TRACE(std::string(field.where) + ", typed \"" + blank + "\"");
      // Has to come before the screen is made: the picker shows itself because there are recent
      // searches, and an earlier run has stored "zebracorn" too.
      defaults.setObject(stored, RecentSearchesStore::kKey);
      screen = SearchView::create();
      ScreenWindow shown(screen);
      ASSERT_TRUE(screen->popoverController && screen->popoverController->isPopoverVisible()) << "no recent searches";
      auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(
          screen->popoverController->contentViewController());
      ASSERT_NE(navigation, nullptr);
      auto picker = std::dynamic_pointer_cast<RecentSearchesView>(navigation->topViewController());
      ASSERT_NE(picker, nullptr);
      // While the picker is up its own field takes the typing; the tab's field is reached once the
      // picker is closed.
      const std::shared_ptr<SearchBar> bar = field.inPicker ? picker->sBar : screen->searchBar;
      const FoundControl control(bar, bar->bounds(), nullptr, -1, field.where);
      if (!field.inPicker) {
        FoundControl(screen->tableView, screen->tableView->bounds(), nullptr, -1, "the results").tap();
        ASSERT_FALSE(screen->popoverController->isPopoverVisible()) << "a tap outside left the picker up";
      }
      ASSERT_TRUE(control.tap());
      ASSERT_TRUE(bar->isFirstResponder()) << "the tap did not reach the field";
      // Types nothing for the empty case, so Return is pressed in an untouched field.
      for (char space : blank) ASSERT_TRUE(KeyboardRouter::insertText(std::string(1, space)));
      const auto noticesBefore = shell.notices.size();
      ASSERT_TRUE(KeyboardRouter::pressReturn()) << "the field took no Return";
      // Gives a search that starts after a short delay the time to do so; checking at once could
      // miss it.
      clock.advance(0.5);
      EXPECT_FALSE(screen->twitterClient) << "a search for nothing was sent";
      EXPECT_EQ(shell.notices.size(), noticesBefore) << shell.notices.back();
      EXPECT_TRUE(screen->searchResults.empty());
      EXPECT_EQ(RecentSearchesStore::load(), (std::vector<std::string>{"jazz"})) << "a blank recent search was stored";
      EXPECT_EQ(screen->recentSearchesArray, (std::vector<std::string>{"jazz"}));
      if (field.inPicker) {
        EXPECT_TRUE(screen->popoverController->isPopoverVisible()) << "the picker closed for a search of nothing";
        // The cells are laid out here, so that visibleCells shows what the picker lists after the
        // Return.
        TestDriver::layoutAndDisplayWindows();
        std::vector<std::string> listed;
        for (const auto& cell : picker->tableView->visibleCells()) listed.push_back(cell->textLabel()->text());
        EXPECT_EQ(listed, (std::vector<std::string>{"jazz"}));
      }
      // After three spaces the word would be typed behind them and the term would differ, so only
      // the run that began empty goes on.
      if (!blank.empty()) continue;

      // The same field and key with a word search the service and keep the word.
      for (char letter : std::string("zebracorn")) ASSERT_TRUE(KeyboardRouter::insertText(std::string(1, letter)));
      ASSERT_TRUE(KeyboardRouter::pressReturn());
      settleOn(screen);
      ASSERT_FALSE(screen->searchResults.empty()) << (shell.notices.empty() ? "" : shell.notices.back());
      EXPECT_EQ(screen->searchResults.front()->tweetText().text(), "zebracorn in the field");
      // The new term is added behind the old one.
      EXPECT_EQ(RecentSearchesStore::load(), (std::vector<std::string>{"jazz", "zebracorn"}));
    }
  }
}

TEST_F(SearchServiceTest, SavedSearchesRoundTripThroughTheResultsScreenAndThePicker) {
  post("#stripes are lovely");
  auto results = SearchResultsViewController::initWithTerm("%23stripes");
  results->view();
  // As in the scripted tests, the first page is asked for a moment after loading; without this
  // step settleOn would return before any request.
  clock.advance(0.1);
  settleOn(results);
  ASSERT_FALSE(results->filteredList.empty());
  EXPECT_EQ(results->filteredList.front()->tweetText(), "#stripes are lovely");

  auto chooser = std::make_shared<ServiceChooser>();
  auto picker = SavedSearchesView::initWithDelegate(chooser);
  picker->view();
  settleOn(picker);
  // Taken after the picker's first load, because the account may already have saved searches on
  // the service.
  const auto before = shell.queries.size();

  results->saveUnsaveSearch();
  settleOn(results);
  ASSERT_TRUE(results->isSaved);
  ASSERT_EQ(shell.queries.size(), before + 1);
  // The escaped term is saved in its plain form.
  EXPECT_EQ(shell.queries.back(), "#stripes");

  // The picker's refresh sees the same saved search on the service.
  picker->reloadSavedSearches();
  settleOn(picker);
  // The refresh replaces the lists. If it added to them, the number would go past before + 1.
  ASSERT_EQ(shell.queries.size(), before + 1);
  EXPECT_EQ(shell.ids.size(), shell.queries.size());

  // Removed through the picker, confirmed by the service.
  const auto row = static_cast<int>(std::find(shell.queries.begin(), shell.queries.end(), "#stripes") - shell.queries.begin());
  // The lists were changed by another screen and a refresh, so the table reads them again before
  // one of its rows is deleted.
  picker->tableView->reloadData();
  picker->commitEditingStyle(*picker->tableView, platform::ui::TableViewCell::EditingStyle::Delete,
                             platform::ui::IndexPath::forRow(row, 0));
  settleOn(picker);
  // The query and its id go together; removing just one would shift each later search to another's
  // id.
  EXPECT_EQ(shell.queries.size(), before);
  EXPECT_EQ(shell.ids.size(), before);

  // The service stops mid-way: removing again from the results screen keeps the lists as they were.
  session.service.stop();
  // The picker removed the search without the results screen knowing, so isSaved is still true
  // there and this call asks for a removal again. With the service down it fails, and the screen
  // keeps its state.
  results->saveUnsaveSearch();
  settleOn(results);
  EXPECT_TRUE(results->isSaved);
  EXPECT_EQ(shell.queries.size(), shell.ids.size());
}

TEST_F(SearchServiceTest, TrendsComeFromTheService) {
  auto chooser = std::make_shared<ServiceChooser>();
  auto picker = TrendsViewController::initWithDelegate(chooser);
  picker->view();
  // This picker keeps a collection of requests rather than one twitterClient, so settleOn does not
  // fit and the wait is for the collection to be empty.
  ASSERT_TRUE(clock.runUntil([&] { return picker->requests.empty(); }, 30));
  // Checked first, since the loop over an empty list would pass without looking at a name.
  ASSERT_FALSE(shell.trendNames.empty());
  for (const auto& name : shell.trendNames) EXPECT_FALSE(name.empty());
  EXPECT_EQ(picker->numberOfRows(*picker->tableView, 0), static_cast<int>(shell.trendNames.size()));
}

// A point, and places whose names hold blanks or a "+", each pinned where the stand-in's geocoder has it:
// a blank goes as a blank and a "+" as a plus.
TEST_F(SearchServiceTest, ThePlaceMapPinsWhatTheStandInGeocodes) {
  struct Case {
    const char* place;
    double latitude, longitude;
  };
  // The first place carries its point in the text, and the pin must stand on exactly those
  // numbers. The others are names whose points come from the geocoder.
  const Case cases[] = {{"iPhone: 48.85,2.35", 48.85, 2.35},
                        {"S\u00e3o Paulo", -23.5505, -46.6333},
                        {"Paris, France", 48.8566, 2.3522},
                        {"A+B Street", 39.7817, -89.6501}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    auto map = std::make_shared<MapViewController>();
    // Set before the view loads and appears, so the map has its place by the time it looks it up.
    map->theLocation = c.place;
    map->view();
    map->viewWillAppear(false);
    map->viewDidAppear(false);
    settleOn(map);
    std::vector<std::shared_ptr<platform::ui::Annotation>> pins;
    // The user's own position is an annotation as well and is not a found place.
    for (const auto& annotation : map->myMapView->annotations())
      if (annotation != map->myMapView->userLocation()) pins.push_back(annotation);
    ASSERT_EQ(pins.size(), 1u) << "no place found";
    EXPECT_DOUBLE_EQ(pins[0]->coordinate().latitude, c.latitude);
    EXPECT_DOUBLE_EQ(pins[0]->coordinate().longitude, c.longitude);
    map->viewWillDisappear(false);
  }
}

TEST_F(SearchServiceTest, TheNearbyMapPinsGeoTaggedTweetsAroundTheFix) {
  // 0.0001 degrees of latitude are about 11 metres, so these two lie some 11 and 33 metres south
  // of the fix below, while the third is thousands of kilometres away.
  post("near one", std::make_pair(std::string("-33.9001"), std::string("18.4002")));
  post("near two", std::make_pair(std::string("-33.9003"), std::string("18.4001")));
  post("far away", std::make_pair(std::string("51.5"), std::string("-0.1")));
  auto nearby = std::make_shared<NearByMainViewController>();
  nearby->view();
  nearby->viewDidAppear(false);
  platform::ui::Location fix;
  fix.coordinate = {-33.9, 18.4};
  fix.horizontalAccuracy = 20;
  // The fix is handed over as the location manager would do it, with no earlier location. It is
  // what starts the search, so a request must be out right after.
  nearby->locationManagerDidUpdateToLocation(*nearby->locationManager, fix, std::nullopt);
  ASSERT_TRUE(nearby->twitterClient);
  settleOn(nearby);
  std::vector<std::string> texts;
  for (const auto& tweet : nearby->theTweets) texts.push_back(tweet->tweetText().text());
  // Newest first, and without the far one.
  EXPECT_EQ(texts, (std::vector<std::string>{"near two", "near one"}));
  // Both are by the demo account: one pin, for the first seen.
  std::size_t pins = 0;
  // The comparison adds 1 for each annotation that is not the user's own position.
  for (const auto& pin : nearby->map->annotations()) pins += pin != nearby->map->userLocation();
  EXPECT_EQ(pins, 1u);
}

}  // namespace
}  // namespace veltrin::testing
