// The bars and looks of the search screens as a navigation controller shows them: both bars and their
// tint, the save button reached from the screen's toolbar, the nearby map's Map/List control, the place
// map's tint, the results screen's members that the layout or another screen may send, and a tag typed in
// the tab's bar.
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "Classes/search/MapViewController.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/ViewRenderer.h"
#include "Classes/search/NearByMainViewController.h"
#include "Classes/search/RecentSearchesView.h"
#include "Classes/search/SearchResultsViewController.h"
#include "SearchTestSupport.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/InkMask.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Color;
using platform::ui::NavigationController;
using platform::ui::TestDriver;

class SearchBarsTest : public SearchScreenTest {
 protected:
  void SetUp() override {
    SearchScreenTest::SetUp();
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    root = std::make_shared<platform::ui::ViewController>();
    platform::ui::ViewController::setRootViewController(*window, root);
  }
  void TearDown() override {
    TestDriver::reset();
    root.reset();
    window.reset();
    SearchScreenTest::TearDown();
  }
  // The screen in a navigation controller whose delegate it is (when it can be), both bars hidden as another screen left
  // them, presented as a form sheet.
  template <typename Screen>
  std::shared_ptr<NavigationController> present(const std::shared_ptr<Screen>& screen) {
    auto navigation = std::make_shared<NavigationController>(screen);
    navigation->setNavigationBarHidden(true);
    navigation->setToolbarHidden(true);
    if constexpr (std::is_base_of_v<platform::ui::NavigationControllerDelegate, Screen>)
      navigation->setDelegate(std::weak_ptr<platform::ui::NavigationControllerDelegate>(screen));
    navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
    root->presentModalViewController(navigation, false);
    return navigation;
  }

  ScriptedService service{"/search.json"};
  ScriptedService saves{"/saved_searches"};
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<platform::ui::ViewController> root;
};

TEST_F(SearchBarsTest, TheResultsScreenShowsBothBarsTintedAndSavesFromTheToolbar) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    shell.theme = theme;
    service.reply(pageJSON(1, 2, std::nullopt));
    auto results = SearchResultsViewController::initWithTerm("tag");
    auto navigation = present(results);
    clock.advance(0.1);
    settleOn(results);
    // The delegate shows both bars; the screen's appearance then hides the navigation toolbar, and the
    // screen's own toolbar carries the button.
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_EQ(navigation->navigationBar()->hasTintColor(), theme == 0);
    EXPECT_EQ(navigation->toolbar()->hasTintColor(), theme == 0);
    if (theme == 0) {
      EXPECT_EQ(navigation->navigationBar()->tintColor(), shell.barTint);
      EXPECT_EQ(navigation->toolbar()->tintColor(), shell.barTint);
      EXPECT_EQ(results->toolB->tintColor(), shell.barTint);
    }
    EXPECT_EQ(results->tableView->backgroundColor(), shell.tableBackground);
    EXPECT_EQ(results->view()->backgroundColor(), shell.tableBackground);

    saves.reply(R"({"id":77,"query":"tag"})");
    ASSERT_TRUE(ControlFinder::byTitle(*window, "Save Search").tap());
    settleOn(results);
    EXPECT_TRUE(results->isSaved);
    EXPECT_EQ(results->termID, 77);
    EXPECT_EQ(results->saveButton->title(), "Remove Saved Search");
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(SearchBarsTest, TheResultsScreensOtherEntries) {
  service.reply(pageJSON(1, 3, std::nullopt));
  auto results = SearchResultsViewController::initWithSavedTerm("old", 5);
  present(results);
  clock.advance(0.1);
  settleOn(results);
  ASSERT_EQ(service.requests.size(), 1u);

  // Another screen's term: not saved, asked for a moment later.
  results->externalSearch("%23new");
  EXPECT_FALSE(results->isSaved);
  EXPECT_EQ(results->termID, 0);
  clock.advance(0.3);
  EXPECT_EQ(service.requests.size(), 1u);
  clock.advance(0.2);
  settleOn(results);
  ASSERT_EQ(service.requests.size(), 2u);
  EXPECT_EQ(service.requests[1].body, "q=%2523new&rpp=40");

  // A search bar of the layout: its text searched, its cancel empties the list and stops the request.
  platform::ui::SearchBar bar;
  bar.setText("typed");
  results->searchButtonClicked(bar);
  ASSERT_TRUE(results->twitterClient);
  results->cancelButtonClicked(bar);
  EXPECT_FALSE(results->twitterClient);
  EXPECT_TRUE(results->filteredList.empty());
  EXPECT_EQ(results->numberOfRows(*results->tableView, 0), 0);
  EXPECT_EQ(service.requests.back().body, "q=typed&rpp=40");

  results->composeMessage();
  EXPECT_EQ(shell.composed, std::vector<std::string>{""});

  root->dismissModalViewControllerAnimated(false);
  platform::ui::TestDriver::memoryWarning();
  EXPECT_EQ(results->tableView, nullptr);
  EXPECT_EQ(results->toolB, nullptr);
  EXPECT_EQ(results->PullRefreshNoTimeView, nullptr);
}

TEST_F(SearchBarsTest, TheNearbyMapShowsTheTintedMapListControl) {
  auto nearby = std::make_shared<NearByMainViewController>();
  auto navigation = present(nearby);
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  EXPECT_FALSE(navigation->isToolbarHidden());
  EXPECT_EQ(navigation->toolbar()->tintColor(), shell.barTint);
  EXPECT_EQ(navigation->navigationBar()->tintColor(), shell.barTint);
  EXPECT_EQ(nearby->tableView->backgroundColor(), shell.tableBackground);
  ASSERT_NE(nearby->segments, nullptr);
  EXPECT_EQ(nearby->segments->tintColor(), shell.barTint);
  EXPECT_EQ(nearby->segments->segmentedControlStyle(), platform::ui::SegmentedControl::Bar);
  bool shown = false;
  for (const auto& item : navigation->toolbar()->items()) shown = shown || item->customView() == nearby->segments;
  EXPECT_TRUE(shown);
  ASSERT_TRUE(ControlFinder::byTitle(*window, "List").tap());
  EXPECT_EQ(nearby->view(), nearby->listView);
  ASSERT_TRUE(ControlFinder::byTitle(*window, "Map").tap());
  EXPECT_EQ(nearby->view(), nearby->mapView);
  nearby->stopUpdatingLocation("done");
}

TEST_F(SearchBarsTest, ThePlaceMapTintsItsBarInTheDarkLook) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    shell.theme = theme;
    auto map = std::make_shared<MapViewController>();
    auto navigation = std::make_shared<NavigationController>(map);
    navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
    root->presentModalViewController(navigation, false);
    EXPECT_EQ(map->title(), "Location");
    EXPECT_EQ(navigation->navigationBar()->hasTintColor(), theme == 0);
    if (theme == 0) {
      EXPECT_EQ(navigation->navigationBar()->tintColor(), shell.barTint);
    }
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(SearchBarsTest, TheRecentSearchesPickerTurnsAndPurges) {
  auto picker = RecentSearchesView::initWithDelegate({});
  present(std::make_shared<platform::ui::ViewController>());
  picker->view();
  picker->willAnimateRotationToInterfaceOrientation(3, 0.3);
  EXPECT_EQ(shell.orientation, 1);
  EXPECT_TRUE(picker->tableView->isHidden());
  EXPECT_EQ(picker->view()->backgroundColor(), shell.tableBackground);
  picker->didRotateFromInterfaceOrientation(1);
  EXPECT_FALSE(picker->tableView->isHidden());
  picker->willAnimateRotationToInterfaceOrientation(1, 0.3);
  EXPECT_EQ(shell.orientation, 0);

  auto held = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(4, 4));
  shell.images["held"] = held;
  shell.images["cached"] = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(4, 4));
  platform::ui::TestDriver::memoryWarning();
  EXPECT_EQ(shell.images.count("held"), 1u);
  EXPECT_EQ(shell.images.count("cached"), 0u);

  const auto rounded = RecentSearchesView::convertImage(platform::graphics::Image::create(100, 60));
  EXPECT_EQ(rounded.size().width, 48);
  EXPECT_EQ(rounded.size().height, 48);
}

TEST_F(SearchBarsTest, TheTabsSearchBarIsDrawnLikeTheToolbarItLiesOn) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    shell.theme = theme;
    load();
    // The dark bar starts in the shell's bar tint; every appearance gives it the tab's own grey.
    EXPECT_EQ(screen->toolBar->hasTintColor(), theme == 0);
    if (theme == 0) {
      EXPECT_EQ(screen->toolBar->tintColor(), shell.barTint);
    }
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->searchBar->barStyle(), theme == 1 ? platform::ui::Toolbar::Default : platform::ui::Toolbar::Black);
    EXPECT_EQ(screen->toolBar->hasTintColor(), theme == 0);
    if (theme == 0) {
      EXPECT_EQ(screen->toolBar->tintColor(), Color::fromWhite(0.2));
      // The light look chosen later takes the tint away when the tab appears again.
      shell.theme = 1;
      screen->viewWillAppear(false);
      EXPECT_FALSE(screen->toolBar->hasTintColor());
    }
    screen.reset();
  }
}

// A tag typed in the search tab's bar reads as it does in the rows: whole, with the paragraph taking its
// direction from the words after it, so a line that starts with an Arabic tag reads left to right and the
// caret stands right of the text, after the last typed letter.
TEST_F(SearchBarsTest, ATagTypedInTheTabsSearchBarReadsAsInTheRows) {
  load();
  window->addSubview(screen->view());
  std::function<platform::ui::SearchBar*(platform::ui::View&)> barIn = [&](platform::ui::View& view) {
    if (auto* bar = dynamic_cast<platform::ui::SearchBar*>(&view)) return bar;
    for (const auto& sub : view.subviews())
      if (auto* bar = barIn(*sub)) return bar;
    return static_cast<platform::ui::SearchBar*>(nullptr);
  };
  platform::ui::SearchBar* bar = barIn(*screen->view());
  ASSERT_NE(bar, nullptr);
  const std::string typed = "#\u0645\u0635\u0631 is trending";
  ASSERT_TRUE(TestDriver::type(*bar, typed));
  ASSERT_TRUE(bar->isFirstResponder());
  platform::display::ViewRenderer renderer;
  const auto editing = renderer.renderToImage(*bar);
  ASSERT_TRUE(bar->resignFirstResponder());
  const auto with = renderer.renderToImage(*bar);
  bar->setText("");
  const auto without = renderer.renderToImage(*bar);
  // The text's black ink on the white field (the pale clear button stays out).
  const InkMask ink =
      InkMask::difference(with, without, platform::graphics::Rect(0, 0, with.pixelWidth(), with.pixelHeight()), 110);
  ASSERT_GT(ink.inked(), 50);
  int caretX = -1;
  for (int y = 0; y < editing.pixelHeight(); ++y)
    for (int x = 0; x < editing.pixelWidth(); ++x) {
      auto p = editing.pixel(x, y);
      if (p.b > 200 && p.r < 100 && p.g > 80 && p.g < 140) caretX = x;
    }
  ASSERT_GE(caretX, 0) << "no caret";
  EXPECT_GT(caretX, ink.inkBounds().maxX()) << "the caret stands left of the text";
  EXPECT_LT(ink.inkBounds().minX(), with.pixelWidth() / 2) << "the text stands against the right edge";
}

TEST_F(SearchBarsTest, OneTapOnAnotherPickersButtonSwapsThePickers) {
  ScriptedService trendsService{"/trends"};
  trendsService.fallback = "[]";
  screen = SearchView::create();
  platform::ui::ViewController::setRootViewController(*window, screen);
  // The tab came on screen without results: the recent searches are open.
  ASSERT_TRUE(screen->popoverController && screen->popoverController->isPopoverVisible());
  ASSERT_TRUE(screen->showingRecents);
  // Under its button, below the toolbar, inside the window: the search field stays clear.
  const auto panel = screen->popoverController->containerView()->frame();
  const auto button = screen->b3->convertRectToView(screen->b3->bounds(), nullptr);
  EXPECT_GE(panel.minY(), screen->toolBar->convertRectToView(screen->toolBar->bounds(), nullptr).maxY());
  EXPECT_LE(panel.minX(), button.midX());
  EXPECT_GE(panel.maxX(), button.midX());
  EXPECT_GE(panel.minX(), 0);
  EXPECT_LE(panel.maxX(), window->bounds().width());
  EXPECT_GE(panel.minX(), screen->searchBar->convertRectToView(screen->searchBar->bounds(), nullptr).maxX());
  // A finger on the trends button of the toolbar under the popover.
  EXPECT_TRUE(ControlFinder::byImage(*window, "trends.png").tap());
  EXPECT_TRUE(screen->showingTrends);
  EXPECT_FALSE(screen->showingRecents);
  EXPECT_TRUE(screen->popoverController->isPopoverVisible());
  // The same button again closes its picker.
  EXPECT_TRUE(ControlFinder::byImage(*window, "trends.png").tap());
  EXPECT_FALSE(screen->popoverController->isPopoverVisible());
  // A tap elsewhere than the toolbar still only closes an open picker.
  screen->showRecentsView();
  platform::display::TouchTranslator finger;
  const auto bounds = screen->tableView->bounds();
  const auto point = screen->tableView->convertPointToWindow({bounds.midX(), bounds.midY()});
  finger.press(point, 0, 1);
  finger.release(point, 0.05);
  EXPECT_FALSE(screen->popoverController->isPopoverVisible());
}

TEST_F(SearchBarsTest, TheRecentSearchesListEndsInsideItsPopover) {
  screen = SearchView::create();
  platform::ui::ViewController::setRootViewController(*window, screen);
  ASSERT_TRUE(screen->popoverController && screen->popoverController->isPopoverVisible());
  auto navigation = std::dynamic_pointer_cast<NavigationController>(screen->popoverController->contentViewController());
  ASSERT_NE(navigation, nullptr);
  auto picker = std::dynamic_pointer_cast<RecentSearchesView>(navigation->topViewController());
  ASSERT_NE(picker, nullptr);
  // Under the popover's navigation bar the list keeps to the picker's view, so its last rows can be reached.
  const auto panel = screen->popoverController->containerView()->frame();
  const auto list = picker->tableView->convertRectToView(picker->tableView->bounds(), nullptr);
  EXPECT_LE(picker->tableView->frame().maxY(), picker->view()->bounds().height());
  EXPECT_LE(list.maxY(), panel.maxY());
  EXPECT_GE(list.minY(), picker->sBar->convertRectToView(picker->sBar->bounds(), nullptr).maxY());
}

}  // namespace
}  // namespace veltrin::testing
