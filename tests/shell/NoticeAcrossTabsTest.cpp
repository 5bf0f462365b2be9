// A work notice left behind on a tab a person has turned away from: the lists tab's "Loading..." is up when
// the search tab is tapped and a search typed; the search's "Searching" shows over the search tab, drawn in
// the window, and neither the search's end nor the list's later answer leaves a notice up or marked.
#include "Classes/search/SearchView.h"
#include "StandInLists.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::View;

class NoticeAcrossTabsTest : public StandInListsTest {
 protected:
  // Whether the window as drawn shows the notice over `host`: drawing its panel hidden changes the pixels
  // where the notice's text lies.
  bool drawnInWindow(View& host) {
    auto& window = *delegate->window();
    auto panel = host.viewWithTag(VeltrinHDAppDelegate::kNoticeTag);
    auto label = shownNotice(host);
    if (!panel || !label || panel->window() != &window) return false;
    const auto text = label->convertRectToView(label->bounds(), nullptr);
    auto draw = [&] { return platform::display::ViewRenderer().renderToImage(window); };
    platform::ui::TestDriver::layoutAndDisplayWindows();
    const auto shown = draw();
    panel->setHidden(true);
    const auto without = draw();
    panel->setHidden(false);
    int differing = 0;
    for (int y = static_cast<int>(text.minY()); y < static_cast<int>(text.maxY()); ++y)
      for (int x = static_cast<int>(text.minX()); x < static_cast<int>(text.maxX()); ++x) {
        const auto a = shown.pixel(x, y), b = without.pixel(x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++differing;
      }
    return differing > 100;
  }
};

TEST_F(NoticeAcrossTabsTest, AWorkNoticeWhoseTabWasLeftGivesWayToTheNextTabsNotice) {
  ASSERT_TRUE(slowFirstList(3000)) << "the demo account owns no list";
  launchAsDemo();
  auto lists = pickFirstList();
  ASSERT_NE(lists, nullptr);
  ASSERT_TRUE(lists->twitterClient) << "the list's load is under way";
  ASSERT_NE(shownNotice(*lists->view()), nullptr);
  EXPECT_EQ(shownNotice(*lists->view())->text(), "Loading...");

  // The search tab, and a search typed into its bar while the list still loads.
  auto& window = *delegate->window();
  ASSERT_TRUE(ControlFinder::byTitle(window, "Search").tap());
  auto search = tabScreen<SearchView>();
  ASSERT_NE(search, nullptr);
  ASSERT_EQ(tabs().selectedViewController(), search);
  // With no results the tab opens its recent searches: a person closes them first.
  if (!platform::ui::Popover::visiblePopovers().empty()) platform::ui::ControllerTestDriver::dismissPopoverByTappingOutside();
  ASSERT_TRUE(FoundControl(search->searchBar, search->searchBar->bounds(), nullptr, -1, "search bar").type("coffee"));
  ASSERT_TRUE(platform::display::KeyboardRouter::pressReturn());
  ASSERT_TRUE(search->twitterClient) << "the search did not start";
  ASSERT_TRUE(lists->twitterClient) << "the list's answer came before the search";

  auto searching = shownNotice(*search->view());
  ASSERT_NE(searching, nullptr) << "the search's notice was dropped for the one left on the lists tab";
  EXPECT_EQ(searching->text(), "Searching");
  EXPECT_TRUE(drawnInWindow(*search->view())) << "the notice is not drawn in the window";

  // The search's answer takes its notice down, and the list's answer finds nothing of its own to close.
  ASSERT_TRUE(realTime.runUntil([&] { return !search->twitterClient; }, 30));
  ASSERT_TRUE(realTime.runUntil([&] { return !lists->twitterClient; }, 30));
  realTime.advance(5);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(shownNotice(*search->view()), nullptr);

  // The next notice on the search tab shows as well.
  ASSERT_TRUE(FoundControl(search->searchBar, search->searchBar->bounds(), nullptr, -1, "search bar").type(" tea"));
  ASSERT_TRUE(platform::display::KeyboardRouter::pressReturn());
  ASSERT_NE(shownNotice(*search->view()), nullptr);
  EXPECT_EQ(shownNotice(*search->view())->text(), "Searching");
}

}  // namespace
}  // namespace veltrin::testing
