// The search tab in the real program against the stand-in service, on its side: after a search started
// from the bar, a trend or a saved search, the first result comes into the pane before its avatar is
// loaded, and the pane draws the avatar once its row's download brings it, in either look.
#include <functional>

#include "Classes/search/SavedSearchesView.h"
#include "Classes/search/SearchView.h"
#include "Classes/search/TrendsViewController.h"
#include "Classes/views/BundleImages.h"
#include "DemoShellTest.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::display::KeyboardRouter;
using platform::graphics::Image;
using platform::ui::IndexPath;
using platform::ui::Popover;

struct Look {
  const char* name;
  int theme;
};

class SearchPaneAvatarTest : public DemoShellTest, public ::testing::WithParamInterface<Look> {
 protected:
  void SetUp() override {
    DemoShellTest::SetUp();
    defaults().setInteger(GetParam().theme, SettingsKeys::theme);
    // Split View on: the pane stands beside the results.
    defaults().setInteger(1, SettingsKeys::split);
  }
  bool light() const { return GetParam().theme == 1; }
  platform::ui::Window& window() { return *delegate->window(); }
  bool tap(const std::string& image) { return ControlFinder::find(window(), ControlFinder::Query::image(image)).tap(); }
  // The toolbar's icons come in a light and a dark drawing.
  bool tapToolbar(const std::string& darkImage, const std::string& lightImage) {
    return tap(light() ? lightImage : darkImage);
  }

  std::shared_ptr<SearchView> openSearch() {
    if (!platform::ui::ControllerTestDriver::selectTab(tabs(), 3)) return nullptr;
    auto search = tabScreen<SearchView>();
    // With no results the tab opens its recent searches: a person closes them first.
    if (search && !Popover::visiblePopovers().empty()) platform::ui::ControllerTestDriver::dismissPopoverByTappingOutside();
    return search;
  }
  // Waits until no avatar download of the home list is running and empties the avatar cache, so each
  // search starts with its avatars not loaded.
  void forgetAvatars() {
    auto home = tabScreen<HomeTabScreen>();
    ASSERT_TRUE(realTime.runUntil([&] {
      for (const auto& [path, downloader] : home->imageDownloadsInProgress)
        if (downloader->isLoading()) return false;
      return true;
    }, 30));
    delegate->imageStore().clear();
  }
  // Waits for the reply of the search the tab is running.
  bool searched(SearchView& search, const std::string& term) {
    return realTime.runUntil([&] { return search.searchTerm == term && !search.twitterClient && search.activeResult; }, 30);
  }
  // The picker in the popover that is up, once it lists its rows.
  template <typename Picker>
  std::shared_ptr<Picker> pickerShowing() {
    std::shared_ptr<Picker> picker;
    realTime.runUntil([&] {
      for (const auto& popover : Popover::visiblePopovers()) {
        auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(popover->contentViewController());
        if (!navigation) continue;
        picker = std::dynamic_pointer_cast<Picker>(navigation->topViewController());
        if (!picker) continue;
        // Until its list comes the picker shows a dimmed placeholder row.
        platform::ui::TestDriver::layoutAndDisplayWindows();
        auto first = picker->tableView->cellForRow(IndexPath::forRow(0, 0));
        if (first && first->textLabel()->isEnabled() && !first->textLabel()->text().empty()) return true;
      }
      return false;
    }, 30);
    return picker;
  }
  bool tapRow(platform::ui::TableView& table, int row) {
    platform::ui::TestDriver::layoutAndDisplayWindows();
    auto cell = table.cellForRow(IndexPath::forRow(row, 0));
    return cell && FoundControl(cell, cell->bounds(), nullptr, -1, "row " + std::to_string(row)).tap();
  }
};

// What the window draws at the middle of the pane's avatar equals the middle of the loaded avatar, and
// not the dark box the pane shows while it waits.
void expectAvatarDrawn(platform::ui::Window& window, SearchView& search, const Image& avatar) {
  platform::ui::TestDriver::layoutAndDisplayWindows();
  const Image screen = platform::display::ViewRenderer().renderToImage(window);
  auto& button = *search.profileButton;
  const auto frame = button.convertRectToView(button.bounds(), nullptr);
  const platform::graphics::Point middle{frame.midX(), frame.midY()};
  ASSERT_EQ(window.hitTest(middle, nullptr), &button) << "the pane's avatar is covered or hidden";
  const auto drawn = screen.pixel(static_cast<int>(middle.x), static_cast<int>(middle.y));
  const auto loaded = avatar.displayedPixel(avatar.pixelWidth() / 2, avatar.pixelHeight() / 2);
  const auto box = BundleImages::named("pBack2.png");
  const auto waiting = box.displayedPixel(box.pixelWidth() / 2, box.pixelHeight() / 2);
  auto near = [](const auto& a, const auto& b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
  };
  EXPECT_TRUE(near(drawn, loaded)) << "drawn " << int(drawn.r) << "," << int(drawn.g) << "," << int(drawn.b)
                                   << " where the avatar is " << int(loaded.r) << "," << int(loaded.g) << ","
                                   << int(loaded.b);
  EXPECT_FALSE(near(loaded, waiting)) << "the avatar cannot be told from the dark box";
}

TEST_P(SearchPaneAvatarTest, TheFirstResultsAvatarShowsInThePaneOnceLoaded) {
  launchAsDemo();
  // On its side, where the pane stands beside the results (upright the list covers it until a row is
  // chosen).
  platform::ui::ControllerTestDriver::rotate(platform::ui::Device::LandscapeLeft);
  ASSERT_EQ(delegate->getCurrentOrientation(), 1);
  auto search = openSearch();
  ASSERT_NE(search, nullptr);

  struct Case {
    const char* label;
    // Starts the search as a person does and gives the term it runs.
    std::function<std::string()> start;
  };
  const Case cases[] = {
      {"typed", [&] {
         FoundControl bar(search->searchBar, search->searchBar->bounds(), nullptr, -1, "search bar");
         EXPECT_TRUE(bar.type("coffee"));
         EXPECT_TRUE(KeyboardRouter::pressReturn());
         return std::string("coffee");
       }},
      {"a trend", [&] {
         if (!tapToolbar("trends.png", "trends2.png")) return std::string();
         auto picker = pickerShowing<TrendsViewController>();
         if (!picker) return std::string();
         const std::string term = picker->tableView->cellForRow(IndexPath::forRow(0, 0))->textLabel()->text();
         EXPECT_TRUE(tapRow(*picker->tableView, 0));
         return term;
       }},
      {"a saved search", [&] {
         if (!tapToolbar("savedsearches.png", "savedsearches2.png")) return std::string();
         auto picker = pickerShowing<SavedSearchesView>();
         if (!picker) return std::string();
         // One the tab has not run yet.
         auto& table = *picker->tableView;
         for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
           auto cell = table.cellForRow(IndexPath::forRow(row, 0));
           if (!cell || cell->textLabel()->text() == search->searchTerm) continue;
           const std::string term = cell->textLabel()->text();
           EXPECT_TRUE(tapRow(table, row));
           return term;
         }
         return std::string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    forgetAvatars();
    const std::string term = c.start();
    ASSERT_FALSE(term.empty()) << "the search did not start";
    ASSERT_TRUE(searched(*search, term)) << "term " << search->searchTerm.value_or("(none)") << ", busy "
                                         << bool(search->twitterClient) << ", results " << search->searchResults.size();
    ASSERT_EQ(search->activeResult, search->searchResults.front()) << "the tab made no result active";
    const std::string url = search->activeResult->pImageURL().text();
    auto& images = delegate->imageStore();
    EXPECT_EQ(images.count(url), 0u) << "the avatar was loaded before the pane showed its result";

    ASSERT_TRUE(realTime.runUntil([&] { return images.count(url) != 0; }, 30)) << "the row's avatar never came";
    // The picker's popover has closed by the time a person looks.
    realTime.advance(1);
    EXPECT_TRUE(Popover::visiblePopovers().empty());
    ASSERT_TRUE(images.at(url));
    expectAvatarDrawn(window(), *search, *images.at(url));
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SearchPaneAvatarTest, ::testing::Values(Look{"dark", 0}, Look{"light", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrin::testing
