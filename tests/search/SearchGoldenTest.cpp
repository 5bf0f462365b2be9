// Pictures of the search screens against golden images: the tab with results and its pane in both
// themes, the results screen and the place map.
#include <gtest/gtest.h>

#include "Classes/search/MapViewController.h"
#include "Classes/search/SearchResultsViewController.h"
#include "SearchTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/NavigationController.h"
#include "support/GoldenImage.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

using platform::display::ViewRenderer;

// Renders whole search screens to images and compares them with stored goldens. Each test queues
// its scripted replies before the screen asks for them, walks the screen through loading and
// appearing, and lets pending work settle before rendering, so that the picture shows final
// content. The fixture's service answers the search requests; the map test adds its own geocoder.
class SearchGoldenTest : public SearchScreenTest {
 protected:
  ScriptedService service{"/search.json"};
};

TEST_F(SearchGoldenTest, TheTabWithResultsAndItsPane) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    // Both shells get the theme before load(), so the screen is built with it from the start.
    shell.theme = theme;
    model.theme = theme;
    load();
    // The three rows cover an own post, a mention with a link and a position, and a text long
    // enough to wrap.
    service.reply(std::string("{\"results\":[") + resultJSON(1, "alice", "my own #tag post") + "," +
                  resultJSON(2, "bob", "hi @alice http://twitpic.com/x", R"("geo":{"coordinates":[48.85,2.35]})") + "," +
                  resultJSON(3, "carol", "a longer result that wraps onto a second line of the row, with a link "
                                         "http://example.com/page and a #tag") +
                  "],\"next_page\":\"?page=2&q=tag\"}");
    screen->updateSearch("tag");
    settle();
    screen->viewWillAppear(false);
    // Row 1 is bob's result, the one with coordinates, and choosing it fills the pane.
    screen->didSelectRow(*screen->tableView, platform::ui::IndexPath::forRow(1, 0));
    ViewRenderer renderer;
    EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*screen->view()), veltrin::testing::sourceDir() + "/tests/search/golden",
                                     theme == 1 ? "search-tab-light" : "search-tab-dark"));
    // Dropping the screen makes the next round build a new one instead of reusing this theme's
    // views.
    screen.reset();
  }
}

TEST_F(SearchGoldenTest, TheResultsScreen) {
  service.reply(pageJSON(1, 6, "?page=2&q=x"));
  // %23 is the percent-encoded '#', so the term is already escaped for a URL.
  auto results = SearchResultsViewController::initWithTerm("%23tag");
  auto navigation = std::make_shared<platform::ui::NavigationController>(results);
  results->view();
  results->viewWillAppear(false);
  clock.advance(0.1);
  settleOn(results);
  ViewRenderer renderer;
  EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*results->view()), veltrin::testing::sourceDir() + "/tests/search/golden", "search-results"));
}

TEST_F(SearchGoldenTest, ThePlaceMap) {
  ScriptedService geocoder{"/maps/api/geocode/json"};
  geocoder.reply(R"({"status":"OK","results":[{"geometry":{"location":{"lat":48.85,"lng":2.35}}}]})");
  auto map = std::make_shared<MapViewController>();
  // The place is set before the view loads and matches the geocoder's scripted coordinates.
  map->theLocation = "48.85,2.35";
  map->view();
  map->viewWillAppear(false);
  map->viewDidAppear(false);
  settleOn(map);
  ViewRenderer renderer;
  EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*map->view()), veltrin::testing::sourceDir() + "/tests/search/golden", "place-map"));
}

}  // namespace
}  // namespace veltrin::testing
