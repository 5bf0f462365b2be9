// The home rows in the real program after the person's own posts of one to four lines and a long one come
// in, by a refresh, a pull and with the to-top button after them: read from the drawn window, each row's
// text stays inside its row (the gap to the next row and the next name carry none of its ink), and no row
// stands taller than its text needs.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/detail/TweetViewController.h"
#include "Classes/profiles/NarrowTimelineList.h"
#include "Classes/store/SMTextView.h"
#include "DemoShellTest.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/InkMask.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;
using platform::ui::Rect;

struct Arrival {
  const char* name;
  int orientation;
  std::function<void(TimeLineView&)> bringIn;
};

class RowFitTest : public DemoShellTest {
 protected:
  // Posts of one to four lines and a long one, as the signed-in account, brought into the home list.
  void bringInOwnPosts(TimeLineView& home, const std::function<void(TimeLineView&)>& bringIn) {
    for (const char* text : {"one line of mine", "two lines\nof mine", "three\nlines\nof mine", "four\nlines\nof\nmine",
                             "a long one of mine that runs on well past the width of its row, so that it wraps over "
                             "more than one line"})
      postElsewhere(text);
    const std::size_t before = delegate->statuses().size();
    bringIn(home);
    ASSERT_TRUE(realTime.runUntil([&] { return !home.twitterClient && delegate->statuses().size() == before + 5; }, 30));
    settleNotices();
  }
  void turnTo(int orientation) {
    if (orientation == platform::ui::Device::Portrait) return;
    delegate->split = 1;
    platform::ui::ControllerTestDriver::rotate(orientation);
  }
  static std::shared_ptr<platform::ui::TableView> tableIn(const std::shared_ptr<platform::ui::View>& view) {
    if (auto table = std::dynamic_pointer_cast<platform::ui::TableView>(view)) return table;
    for (const auto& subview : view->subviews())
      if (auto table = tableIn(subview)) return table;
    return nullptr;
  }
  bool tapInWindow(const char* image) {
    return ControlFinder::find(*delegate->window(), ControlFinder::Query::image(image)).tap();
  }
  // What of a row's status text the window draws, from the row's top: the text's ink against the same
  // window drawn without it, read down to well below the row.
  Rect drawnText(TimeLineView& home, const IndexPath& path) {
    auto& table = *home.tableView;
    auto cell = table.cellForRow(path);
    auto text = cell ? cell->contentView()->viewWithTagAs<SMTextView>(1) : nullptr;
    if (!text) return Rect();
    platform::ui::Window& window = *delegate->window();
    platform::ui::TestDriver::layoutAndDisplayWindows();
    const auto with = platform::display::ViewRenderer().renderToImage(window);
    text->setHidden(true);
    const auto without = platform::display::ViewRenderer().renderToImage(window);
    text->setHidden(false);
    Rect row = table.convertRectToView(table.rectForRow(path), nullptr);
    Rect below = row;
    below.size.height += 150;
    return InkMask::difference(with, without, below, 40).inkBounds();
  }
  // Empty when every row in sight holds its drawn text and is no taller than its text needs.
  std::string rowMisfits(TimeLineView& home) {
    auto& table = *home.tableView;
    platform::ui::TestDriver::layoutAndDisplayWindows();
    const Rect shown = table.convertRectToView(table.bounds(), nullptr);
    std::string misfits;
    for (const auto& path : table.indexPathsForVisibleRows()) {
      if (path.row >= static_cast<int>(delegate->statuses().size())) {
        misfits += "row " + std::to_string(path.row) + " lies past the list; ";
        continue;
      }
      const auto status = delegate->statuses().at(static_cast<std::size_t>(path.row));
      if (!status || status->isFave() == -1) continue;
      const Rect row = table.convertRectToView(table.rectForRow(path), nullptr);
      // Only rows wholly in sight: the ink of one cut by the table's edge is cut too.
      if (row.minY() < shown.minY() || row.maxY() + 150 > shown.maxY()) continue;
      const Rect ink = drawnText(home, path);
      const std::string what = "row " + std::to_string(path.row) + " (\"" + status->tweetText().text().substr(0, 16) + "\") ";
      if (ink.size.height <= 0) {
        misfits += what + "draws no text; ";
        continue;
      }
      // The drawn text ends inside its row, short of the next row's name.
      if (ink.maxY() > row.height()) {
        misfits += what + "draws text down to " + std::to_string(int(ink.maxY())) + " in a row " +
                   std::to_string(int(row.height())) + " high; ";
      }
      // A row is its least height, or as tall as its text with the room below it, and no taller.
      const double least = status->isRT() ? 132 : 102;
      const double needed = ink.maxY() + 42 + (status->isRT() ? 20 : 0);
      if (row.height() > std::max(least, needed)) {
        misfits += what + "is " + std::to_string(int(row.height())) + " high for text ending at " +
                   std::to_string(int(ink.maxY())) + "; ";
      }
    }
    return misfits;
  }
};

class RowHeightsAfterRefreshTest : public RowFitTest, public ::testing::WithParamInterface<Arrival> {};

TEST_P(RowHeightsAfterRefreshTest, EachRowHoldsItsOwnTextAndNoMore) {
  const Arrival& arrival = GetParam();
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  turnTo(arrival.orientation);
  ASSERT_NO_FATAL_FAILURE(bringInOwnPosts(*home, arrival.bringIn));
  EXPECT_EQ(rowMisfits(*home), "") << "where the list stands after the rows came in";

  // The to-top button, as a person goes to see them.
  ASSERT_TRUE(tapInWindow("totopicon.png"));
  realTime.advance(1);
  ASSERT_EQ(home->tableView->indexPathsForVisibleRows().front().row, 0);
  EXPECT_EQ(rowMisfits(*home), "") << "at the top";
}

const Arrival kArrivals[] = {
    {"RefreshUpright", platform::ui::Device::Portrait, [](TimeLineView& home) { home.getTimeline(); }},
    {"PullUpright", platform::ui::Device::Portrait,
     [](TimeLineView& home) { platform::ui::TestDriver::drag(*home.tableView, {0, -120}); }},
    {"RefreshBesideThePane", platform::ui::Device::LandscapeLeft, [](TimeLineView& home) { home.getTimeline(); }},
    {"PullBesideThePane", platform::ui::Device::LandscapeLeft,
     [](TimeLineView& home) { platform::ui::TestDriver::drag(*home.tableView, {0, -120}); }},
};

INSTANTIATE_TEST_SUITE_P(Arrivals, RowHeightsAfterRefreshTest, ::testing::ValuesIn(kArrivals),
                         [](const ::testing::TestParamInfo<Arrival>& info) { return std::string(info.param.name); });

// One of the person's posts deleted on its own screen, reached through their profile's tweets in a sheet
// over the home list: the home rows below it move up with their own heights, at once and after the list
// goes to the bottom and back to the top.
TEST_F(RowFitTest, ADeletionOnTheStatusScreenMovesTheHomeRowsWithTheirHeights) {
  for (int orientation : {platform::ui::Device::Portrait, platform::ui::Device::LandscapeLeft}) {
    SCOPED_TRACE(orientation == platform::ui::Device::Portrait ? "upright" : "beside the pane");
    if (orientation == platform::ui::Device::Portrait) launchAsDemo();
    auto home = tabScreen<HomeTabScreen>();
    ASSERT_NE(home, nullptr);
    turnTo(orientation);
    ASSERT_NO_FATAL_FAILURE(bringInOwnPosts(*home, [](TimeLineView& screen) { screen.getTimeline(); }));
    ASSERT_TRUE(tapInWindow("totopicon.png"));
    realTime.advance(1);

    // The newest, the long one, goes: every row below it takes the place of the one above. The person
    // opens their profile's tweets in its sheet over the list, the status, and deletes it there.
    const std::uint64_t doomed = delegate->statuses().front()->ID();
    const std::size_t before = delegate->statuses().size();
    ASSERT_TRUE(tapInWindow("profileicon.png"));
    auto sheet = std::dynamic_pointer_cast<platform::ui::NavigationController>(home->modalViewController());
    ASSERT_NE(sheet, nullptr) << "the profile opened in no sheet";
    realTime.advance(1);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(ControlFinder::find(*sheet->view(), ControlFinder::Query::accessibilityLabel("tweets")).tap());
    auto tweets = std::dynamic_pointer_cast<NarrowTimelineList>(sheet->topViewController());
    ASSERT_NE(tweets, nullptr) << "the profile's tweets did not open";
    realTime.advance(1);  // the first page is asked for once the list has come in
    int row = -1;
    ASSERT_TRUE(realTime.runUntil([&] {
      platform::ui::TestDriver::layoutAndDisplayWindows();
      const auto& listed = tweets->statuses();
      for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i] && listed[i]->ID() == doomed) row = static_cast<int>(i);
      return row >= 0;
    }, 30)) << "the profile's tweets never listed the post: " << tweets->statuses().size() << " listed";
    realTime.advance(1);
    auto table = tableIn(tweets->view());
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(*table, IndexPath::forRow(row, 0)));
    auto detail = std::dynamic_pointer_cast<TweetViewController>(sheet->topViewController());
    ASSERT_NE(detail, nullptr) << "the status did not open";
    realTime.advance(1);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(ControlFinder::find(*detail->view(), ControlFinder::Query::image("deleteicon.png")).tap());
    ASSERT_TRUE(realTime.runUntil([&] { return delegate->statuses().size() == before - 1; }, 30))
        << "the service did not confirm the deletion";
    realTime.advance(1);
    ASSERT_TRUE(ControlFinder::find(*sheet->view(), ControlFinder::Query::title("Close")).tap());
    ASSERT_TRUE(realTime.runUntil([&] { return home->modalViewController() == nullptr; }, 30)) << "the sheet stayed";
    settleNotices();
    EXPECT_EQ(rowMisfits(*home), "") << "once the sheet closed";

    ASSERT_TRUE(tapInWindow("tobottomicon.png"));
    realTime.advance(1);
    ASSERT_TRUE(tapInWindow("totopicon.png"));
    realTime.advance(1);
    EXPECT_EQ(rowMisfits(*home), "") << "back at the top";
  }
}

}  // namespace
}  // namespace veltrin::testing
