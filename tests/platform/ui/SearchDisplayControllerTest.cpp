/*
 * Searches are driven through a real search bar inside a navigation controller, and the order in
 * which the bar and the search display tell the screen about them is checked. The screen writes
 * both kinds of callback into one shared log; each test acts, then takes the log and compares it
 * with the exact list expected. Time moves only when a test advances the virtual clock, so events
 * that wait for an animation can be told apart from those that come at once.
 */
#include "platform/ui/SearchDisplayController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AnimationLog.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

using Log = std::vector<std::string>;

// A picker laid out as the screens do it: a search bar over a list, with a search display over both. The
// screen makes itself the bar's delegate in viewDidLoad, after the layout made the display, and it is the
// display's delegate and the results' data source. It filters on every change of the text (as the bar's
// delegate hears first) and answers the display's reload questions as told.
class PickerScreen : public ViewController,
                     public SearchBarDelegate,
                     public SearchDisplayDelegate,
                     public TableViewDataSource {
 public:
  explicit PickerScreen(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  // The bar takes the top 44 points and the list the remaining 916 of 960. The tests' expected
  // frames for the results and the dimming view start at that same 44.
  void loadView() override {
    auto root = std::make_shared<View>(Rect(0, 0, 768, 960));
    bar = std::make_shared<SearchBar>(Rect(0, 0, 768, 44));
    bar->setScopeButtonTitles({"All", "Names"});
    root->addSubview(bar);
    list = std::make_shared<TableView>(Rect(0, 44, 768, 916));
    root->addSubview(list);
    setView(root);
    display = SearchDisplayController::create(bar, sharedAs<ViewController>());
  }
  void viewDidLoad() override {
    auto self = sharedAs<PickerScreen>();
    bar->setDelegate(self);
    display->setDelegate(self);
    display->setSearchResultsDataSource(self);
  }

  // The bar's delegate
  void searchBarTextDidBeginEditing(SearchBar&) override { add("bar begin"); }
  void searchBarTextDidEndEditing(SearchBar& b) override { add("bar end '" + b.text() + "'"); }
  void textDidChange(SearchBar&, const std::string& text) override {
    add("bar text " + text);
    // The filter is stored before the display asks its reload question, so a reload that is
    // accepted already counts the rows for the new text.
    filter = text;
  }
  void cancelButtonClicked(SearchBar&) override { add("bar cancel"); }

  // The display's delegate
  void willBeginSearch(SearchDisplayController&) override { add("willBegin"); }
  void didBeginSearch(SearchDisplayController&) override { add("didBegin"); }
  void willEndSearch(SearchDisplayController&) override { add("willEnd"); }
  void didEndSearch(SearchDisplayController&) override { add("didEnd"); }
  void didLoadSearchResultsTableView(SearchDisplayController&, TableView&) override { add("loadResults"); }
  void willShowSearchResultsTableView(SearchDisplayController&, TableView&) override { add("willShow"); }
  void didShowSearchResultsTableView(SearchDisplayController&, TableView&) override { add("didShow"); }
  void willHideSearchResultsTableView(SearchDisplayController&, TableView&) override { add("willHide"); }
  void didHideSearchResultsTableView(SearchDisplayController&, TableView&) override { add("didHide"); }
  bool shouldReloadTableForSearchString(SearchDisplayController&, const std::string& text) override {
    add("reload? " + text);
    return reloadForText;
  }
  bool shouldReloadTableForSearchScope(SearchDisplayController&, int scope) override {
    add("reload? scope " + std::to_string(scope));
    return reloadForScope;
  }

  // The results
  int numberOfRows(TableView&, int) override { return int(matches().size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& path) override {
    auto cell = table.dequeueReusableCell("name");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "name");
    // The text is set on new and reused cells alike, since a reused one still carries another
    // row's name. The index is unchecked, so the row must be below the current number of matches.
    cell->textLabel()->setText(matches()[std::size_t(path.row)]);
    return cell;
  }

  std::vector<std::string> matches() const {
    std::vector<std::string> found;
    for (const auto& name : names) {
      std::string lower = name;
      // The cast to unsigned char matters because std::tolower is undefined for negative values
      // other than EOF. Only the name is lowered; the filter is compared as typed, so the tests
      // type lower case.
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      // An empty filter must be excluded by hand, as find would report it at position 0 of every
      // name. With "an" the result is anna, andrew and dana, in the order of names.
      if (!filter.empty() && lower.find(filter) != std::string::npos) found.push_back(name);
    }
    return found;
  }

  std::shared_ptr<SearchBar> bar;
  std::shared_ptr<TableView> list;
  std::shared_ptr<SearchDisplayController> display;
  std::vector<std::string> names{"anna", "andrew", "bob", "dana", "adam"};
  std::string filter;
  bool reloadForText = true;
  bool reloadForScope = true;

 private:
  void add(const std::string& event) { log_->push_back(event); }
  std::shared_ptr<Log> log_;
};

class SearchDisplayControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestDriver::reset();
    window_->makeKeyAndVisible();
    navigation_ = std::make_shared<NavigationController>(screen_);
    ViewController::setRootViewController(*window_, navigation_);
    // The display is made in loadView, so this also proves that the view has been loaded. The
    // tests dereference display and bar without further checks.
    ASSERT_TRUE(screen_->display);
  }
  void TearDown() override {
    ViewController::setRootViewController(*window_, nullptr);
    TestDriver::reset();
  }
  // The log since the last call.
  Log take() {
    Log events = *log_;
    log_->clear();
    return events;
  }
  // Counts the full reloads in the results table's record of changes; other kinds of change are
  // left out. The count starts again from zero after clearChanges().
  int reloads() const {
    auto table = screen_->display->searchResultsTableView();
    return int(std::count_if(table->changes().begin(), table->changes().end(), [](const TableView::Change& c) {
      return c.kind == TableView::Change::Kind::ReloadData;
    }));
  }

  // The order of these members matters: screen_ is built from log_, so log_ must come before it,
  // and the clock, declared first, is destroyed last, after the views and controllers that ran on
  // it.
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::shared_ptr<Window> window_ = std::make_shared<Window>();
  std::shared_ptr<PickerScreen> screen_ = std::make_shared<PickerScreen>(log_);
  std::shared_ptr<NavigationController> navigation_;
};

TEST_F(SearchDisplayControllerTest, TypingBeginsTheSearchAndCancelEndsItInThePlatformsOrder) {
  auto& display = *screen_->display;
  auto& bar = *screen_->bar;
  ASSERT_FALSE(navigation_->isNavigationBarHidden());

  ASSERT_TRUE(TestDriver::type(bar, "an"));
  // Two characters are typed, but the search begins and the results table is loaded and shown only
  // on the first. The second adds just its text change and reload question.
  EXPECT_EQ(take(), (Log{"bar begin", "willBegin", "bar text a", "reload? a", "loadResults", "willShow", "didShow",
                         "bar text an", "reload? an"}));
  EXPECT_TRUE(display.isActive());
  EXPECT_TRUE(bar.isFirstResponder());
  EXPECT_TRUE(bar.showsCancelButton());
  EXPECT_TRUE(bar.showsScopeBar());
  EXPECT_TRUE(navigation_->isNavigationBarHidden());
  EXPECT_TRUE(std::any_of(AnimationLog::entries().begin(), AnimationLog::entries().end(), [](const auto& entry) {
    return entry.duration == SearchDisplayController::kAnimationDuration;
  }));

  // The results cover the screen below the bar and list what the filter found.
  auto results = display.searchResultsTableView();
  EXPECT_TRUE(display.isShowingSearchResults());
  EXPECT_EQ(results->superview(), screen_->view().get());
  EXPECT_EQ(results->frame(), Rect(0, 44, 768, screen_->view()->bounds().height() - 44));
  ASSERT_EQ(results->numberOfRowsInSection(0), 3);
  // Layout has to run before a cell is looked up by its row. Row 1 is andrew because the matches
  // keep the order of names.
  TestDriver::layoutAndDisplayWindows();
  ASSERT_TRUE(results->cellForRow({0, 1}));
  EXPECT_EQ(results->cellForRow({0, 1})->textLabel()->text(), "andrew");

  // The did-event waits for the animation.
  clock_.advance(SearchDisplayController::kAnimationDuration - 0.01);
  EXPECT_TRUE(take().empty());
  clock_.advance(0.01);
  EXPECT_EQ(take(), Log{"didBegin"});

  ASSERT_TRUE(bar.tapCancelButton());
  // The bar is already empty when its editing ends, yet no text change is reported, so the
  // screen's filter still holds "an".
  EXPECT_EQ(take(), (Log{"bar cancel", "willEnd", "willHide", "didHide", "bar end ''"}));
  EXPECT_FALSE(display.isActive());
  EXPECT_FALSE(display.isShowingSearchResults());
  EXPECT_EQ(results->superview(), nullptr);
  EXPECT_EQ(bar.text(), "");
  EXPECT_FALSE(bar.isFirstResponder());
  EXPECT_FALSE(bar.showsCancelButton());
  EXPECT_FALSE(bar.showsScopeBar());
  EXPECT_FALSE(navigation_->isNavigationBarHidden());
  clock_.advance(SearchDisplayController::kAnimationDuration);
  EXPECT_EQ(take(), Log{"didEnd"});
  EXPECT_FALSE(bar.tapCancelButton());  // gone with the search
}

TEST_F(SearchDisplayControllerTest, ReloadsFollowTheDelegatesAnswers) {
  auto& display = *screen_->display;
  auto& bar = *screen_->bar;
  ASSERT_TRUE(TestDriver::type(bar, "a"));
  auto results = display.searchResultsTableView();
  ASSERT_EQ(results->numberOfRowsInSection(0), 4);
  // Drops what the first character recorded, so that the count of reloads starts at zero together
  // with expected below.
  results->clearChanges();

  struct Step {
    const char* what;
    bool text;         // a typed character (else a scope tap)
    std::string input;
    int scope;
    bool answer;
    int rowsAfter;     // what the results show afterwards
  };
  // The first "a" lists four names. Adding "n" would leave three, but the refusal keeps four; "d"
  // makes the text "and", which only andrew matches. The filter ignores the scope, so the accepted
  // scope change reloads and still shows one row. The expected reloads run 0, 1, 1, 2.
  const Step steps[] = {
      {"typed, refused: the old rows stay", true, "n", 0, false, 4},
      {"typed, accepted: the rows follow the filter", true, "d", 0, true, 1},
      {"scope, refused", false, "", 1, false, 1},
      {"scope, accepted", false, "", 0, true, 1},
  };
  int expected = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    take();
    if (step.text) {
      // The answer must be set before the input, because the display asks its question while the
      // character is being typed.
      screen_->reloadForText = step.answer;
      ASSERT_TRUE(TestDriver::type(bar, step.input));
      EXPECT_EQ(take(), (Log{"bar text " + bar.text(), "reload? " + bar.text()}));
    } else {
      screen_->reloadForScope = step.answer;
      ASSERT_TRUE(bar.tapScopeButton(step.scope));
      EXPECT_EQ(take(), Log{"reload? scope " + std::to_string(step.scope)});
    }
    if (step.answer) ++expected;
    EXPECT_EQ(reloads(), expected);
    EXPECT_EQ(results->numberOfRowsInSection(0), step.rowsAfter);
  }
  EXPECT_EQ(screen_->matches(), std::vector<std::string>{"andrew"});

  // Outside a search nothing is asked.
  display.setActive(false);
  take();
  EXPECT_FALSE(bar.showsScopeBar());
  bar.setShowsScopeBar(true);
  ASSERT_TRUE(bar.tapScopeButton(1));
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(reloads(), expected);
}

TEST_F(SearchDisplayControllerTest, EmptyTextDimsTheContentsAndATapThereEndsTheSearch) {
  auto& display = *screen_->display;
  auto& bar = *screen_->bar;
  ASSERT_TRUE(TestDriver::type(bar, "b"));
  ASSERT_TRUE(display.isShowingSearchResults());
  // The dimming view may not exist yet or may exist outside any superview; either way it does not
  // cover the results.
  EXPECT_TRUE(!display.dimmingView() || display.dimmingView()->superview() == nullptr);
  take();

  // Deleting the text takes the results away and dims the list below the bar.
  ASSERT_TRUE(bar.deleteBackward());
  // Emptying the text counts as a change like any other: the reload question is asked with an
  // empty string before the results are hidden, and the search stays active.
  EXPECT_EQ(take(), (Log{"bar text ", "reload? ", "willHide", "didHide"}));
  EXPECT_FALSE(display.isShowingSearchResults());
  EXPECT_TRUE(display.isActive());
  auto dimming = display.dimmingView();
  ASSERT_TRUE(dimming);
  EXPECT_EQ(dimming->superview(), screen_->view().get());
  EXPECT_EQ(dimming->frame(), Rect(0, 44, 768, screen_->view()->bounds().height() - 44));

  // Typing again brings the same table back.
  auto results = display.searchResultsTableView();
  ASSERT_TRUE(TestDriver::type(bar, "o"));
  // There is no "loadResults" this time, since the table from the first character is kept and
  // shown again.
  EXPECT_EQ(take(), (Log{"bar text o", "reload? o", "willShow", "didShow"}));
  EXPECT_EQ(display.searchResultsTableView(), results);
  EXPECT_EQ(dimming->superview(), nullptr);
  // Empties the text once more so that the dimming view is back on screen for the tap below.
  ASSERT_TRUE(bar.deleteBackward());
  take();

  clock_.advance(SearchDisplayController::kAnimationDuration);
  // The start of the search is still pending up to here, as none of the typing and deleting moved
  // the clock.
  EXPECT_EQ(take(), Log{"didBegin"});
  EXPECT_EQ(TestDriver::tap(*dimming), dimming.get());
  // The results were not showing when the search ended, so no hide events appear between the two
  // lines.
  EXPECT_EQ(take(), (Log{"willEnd", "bar end ''"}));
  EXPECT_FALSE(display.isActive());
  EXPECT_EQ(dimming->superview(), nullptr);
  clock_.advance(SearchDisplayController::kAnimationDuration);
  EXPECT_EQ(take(), Log{"didEnd"});
}

TEST_F(SearchDisplayControllerTest, ActiveFromCodeWithoutAnimationAndQuietEmptying) {
  auto& display = *screen_->display;
  auto& bar = *screen_->bar;

  // Without animation the did-event comes at once; a second start changes nothing.
  display.setActive(true);
  // Started from code, the search announces itself before the bar begins editing; started by
  // typing, the bar comes first.
  EXPECT_EQ(take(), (Log{"willBegin", "bar begin", "didBegin"}));
  EXPECT_TRUE(bar.isFirstResponder());
  display.setActive(true, true);
  EXPECT_TRUE(take().empty());

  // A screen that picks a result ends the search from code: the bar empties without a change notice, so
  // what the screen filtered stays as it was.
  ASSERT_TRUE(TestDriver::type(bar, "dan"));
  // Giving up the keyboard first puts the bar's end of editing into the part of the log that is
  // thrown away. The search itself goes on until setActive(false, true).
  ASSERT_TRUE(bar.resignFirstResponder());
  take();
  display.setActive(false, true);
  EXPECT_EQ(take(), (Log{"willEnd", "willHide", "didHide"}));
  EXPECT_EQ(bar.text(), "");
  EXPECT_EQ(screen_->filter, "dan");
  EXPECT_EQ(screen_->matches(), std::vector<std::string>{"dana"});
  // Ending a search that is already ending adds nothing: a single "didEnd" follows once the time
  // has passed.
  display.setActive(false, true);
  clock_.advance(SearchDisplayController::kAnimationDuration);
  EXPECT_EQ(take(), Log{"didEnd"});
}

TEST_F(SearchDisplayControllerTest, WorksWithoutAContentsControllerAndOutlivesIt) {
  auto bar = std::make_shared<SearchBar>();
  auto display = SearchDisplayController::create(bar, {});
  ASSERT_TRUE(TestDriver::type(*bar, "x"));
  EXPECT_TRUE(display->isActive());
  EXPECT_TRUE(display->isShowingSearchResults());
  // With no contents controller there is no view to put the results into, so the table exists and
  // counts as showing but has no superview.
  EXPECT_EQ(display->searchResultsTableView()->superview(), nullptr);
  EXPECT_TRUE(bar->tapCancelButton());
  EXPECT_FALSE(display->isActive());

  // The screen goes while the display it made is still held elsewhere.
  auto held = screen_->display;
  // Starts a search so that it is still under way when the screen goes.
  ASSERT_TRUE(TestDriver::type(*screen_->bar, "a"));
  ViewController::setRootViewController(*window_, nullptr);
  navigation_.reset();
  // The window, the navigation controller and this pointer each have to let go before the screen
  // can be destroyed. The null checked next shows that the display does not keep its controller
  // alive.
  screen_.reset();
  EXPECT_EQ(held->searchContentsController(), nullptr);
  ASSERT_TRUE(held->searchBar()->tapCancelButton());
  EXPECT_FALSE(held->isActive());
  // Lets the end animation run out with the screen gone; reaching the end of the test is the
  // check.
  clock_.advance(SearchDisplayController::kAnimationDuration);
}

}  // namespace
}  // namespace platform::ui
