// The favourites tab chosen from the tab bar while the service holds its first page back, or refuses it
// late: until the answer the empty list shows its pull header open, saying "Loading...", where a blank
// list would read as having no favourites; the answer closes it.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/shell/FavoritesTabScreen.h"
#include "DemoShellTest.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/ControllerTestDriver.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Rect;

class FavoritesFirstPageTest : public DemoShellTest {
 protected:
  static constexpr int kFavoritesTab = 5;

  // How much of the screen's pull header shows in the program's window above the list's rows.
  static double headerShown(TimeLineView& screen) {
    platform::ui::TestDriver::layoutAndDisplayWindows();
    auto& header = *screen.refreshHeaderView;
    auto& table = *screen.tableView;
    const Rect drawn = header.convertRectToView(header.bounds(), nullptr);
    const Rect shown = table.convertRectToView(table.bounds(), nullptr);
    return std::max(0.0, std::min(drawn.maxY(), shown.maxY()) - std::max(drawn.minY(), shown.minY()));
  }
  // The header's status line, when it lies in the part of the header that shows.
  static std::string statusShown(TimeLineView& screen) {
    auto& line = screen.refreshHeaderView->statusLabel();
    const Rect drawn = line.convertRectToView(line.bounds(), nullptr);
    const Rect shown = screen.tableView->convertRectToView(screen.tableView->bounds(), nullptr);
    return !line.isHidden() && drawn.minY() >= shown.minY() ? line.text() : std::string();
  }
};

TEST_F(FavoritesFirstPageTest, TheEmptyListSaysLoadingUntilTheFirstPageAnswers) {
  const std::string path = "/1/favorites.json";
  launchAsDemo();
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "answered");
    std::vector<std::string> rules{"--slow", path + "=600000"};
    if (refused) rules.insert(rules.end(), {"--fail", path + "=500"});
    std::string error;
    ASSERT_TRUE(service.restart(&error, rules)) << error;
    // Connections kept open to the service before its restart lead nowhere now.
    platform::net::ConnectionPool::current().closeAll();

    auto favorites = tabScreen<FavoritesTabScreen>();
    ASSERT_NE(favorites, nullptr);
    if (refused) {
      // The second time round the account's favourites are gone, as after an account change.
      tabs().setSelectedIndex(0);
      delegate->favorites().clear();
      favorites->FavoritesView::getTimeline();
    }
    realTime.advance(VeltrinHDAppDelegate::kDoubleTapWindow + 0.1);
    ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), kFavoritesTab));
    platform::ui::TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(realTime.runUntil([&] { return service.printed("HOLDING " + path); }, 30))
        << "the tab asked for no first page";
    ASSERT_TRUE(favorites->twitterClient);
    ASSERT_TRUE(delegate->favorites().empty());
    EXPECT_EQ(headerShown(*favorites), TimeLineView::kLoadingInset) << "a blank list while the page loads";
    EXPECT_EQ(statusShown(*favorites), "Loading...");

    service.releaseHeld();
    ASSERT_TRUE(realTime.runUntil([&] { return !favorites->twitterClient; }, 30));
    realTime.advance(0.3);  // the inset's way back
    EXPECT_EQ(favorites->refreshHeaderView->state(), PullHeaderNormal);
    EXPECT_EQ(headerShown(*favorites), 0) << "the header stays open after the answer";
    EXPECT_FALSE(favorites->isReloading());
    realTime.advance(5);
  }
}

}  // namespace
}  // namespace veltrin::testing
