// A work notice left behind on a tab a person has turned away from: the lists tab's "Loading..." is up when
// the search tab is tapped and a search typed; the search's "Searching" shows over the search tab, drawn in
// the window, and neither the search's end nor the list's later answer leaves a notice up or marked.
#include "Classes/search/SearchView.h"
#include "StandInLists.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

class NoticeAcrossTabsTest : public StandInListsTest {};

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
  EXPECT_TRUE(noticeDrawnInWindow(*search->view())) << "the notice is not drawn in the window";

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
