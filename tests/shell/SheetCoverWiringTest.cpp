// A sheet over a timeline takes every touch on the screen, as on the device: a click beside the own
// profile or the composer, on a row of the mentions list behind it or on that row's reply button, selects
// nothing, changes no pane and opens no sheet. The accounts screen opens full screen: nothing of the list
// is left to touch.
#include <optional>

#include "Classes/shell/MentionsTabScreen.h"
#include "DemoShellTest.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Point;
using platform::graphics::Rect;
using platform::ui::ActionSheet;
using platform::ui::ControllerTestDriver;
using platform::ui::Device;
using platform::ui::ViewController;
using Query = ControlFinder::Query;

class SheetCoverWiringTest : public DemoShellTest {
 protected:
  std::shared_ptr<MentionsTabScreen> mentionsShown() {
    auto mentions = selectTab<MentionsTabScreen>();
    if (!mentions) return nullptr;
    mentions->getTimeline();
    if (!realTime.runUntil([&] { return !mentions->twitterClient && !delegate->mentions().empty(); }, 30)) return nullptr;
    settleNotices();
    return mentions;
  }
  // What the mentions screen has presented, from itself or from the tab bar.
  std::shared_ptr<ViewController> presented(MentionsTabScreen& mentions) {
    if (auto shown = mentions.modalViewController()) return shown;
    return tabs().modalViewController();
  }
  // A click at a point of the window, through the display's touch path.
  static void click(Point at) {
    platform::display::TouchTranslator touches;
    const double now = platform::foundation::Clock::now();
    touches.press(at, now, 1);
    touches.release(at, now);
  }
  struct Targets {
    std::optional<Point> row;    // on a row, beside its controls
    std::optional<Point> reply;  // on a row's reply button
  };
  // Points on the list's visible rows that lie beside `cover` (in the window).
  static Targets besideOf(platform::ui::TableView& table, const Rect& cover) {
    Targets found;
    const Rect list = table.convertRectToView(table.bounds(), nullptr);
    for (const auto& cell : table.visibleCells()) {
      const Point row = cell->convertPointToWindow({12, cell->bounds().midY()});
      if (!found.row && list.contains(row) && !cover.contains(row)) found.row = row;
      for (const FoundControl& reply : ControlFinder::all(*cell, Query::image("reply2.png"))) {
        const Rect frame = reply.frameInWindow();
        const Point middle{frame.midX(), frame.midY()};
        if (!found.reply && list.contains(middle) && !cover.contains(middle)) found.reply = middle;
      }
    }
    return found;
  }
};

TEST_F(SheetCoverWiringTest, AClickBesideASheetReachesNothingBehindIt) {
  launchAsDemo();
  auto mentions = mentionsShown();
  ASSERT_NE(mentions, nullptr);
  struct Case {
    const char* what;
    int orientation;
    Query opener;
    int style;
  };
  const Case cases[] = {
      {"own profile, portrait", Device::Portrait, Query::image("profileicon.png"), ViewController::FormSheet},
      {"accounts, portrait", Device::Portrait, Query::image("accountsicon.png"), ViewController::FullScreen},
      {"composer, landscape", Device::LandscapeLeft, Query::accessibilityLabel("Compose"), ViewController::PageSheet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControllerTestDriver::rotate(c.orientation);
    ASSERT_TRUE(ControlFinder::find(*delegate->window(), c.opener).tap());
    auto sheet = presented(*mentions);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->modalPresentationStyle(), c.style);
    if (c.style == ViewController::FullScreen) {
      EXPECT_EQ(mentions->tableView->window(), nullptr) << "the list shows beside a full-screen screen";
      sheet->dismissModalViewControllerAnimated(false);
      realTime.advance(1);
      continue;
    }
    const Rect cover = sheet->view()->convertRectToView(sheet->view()->bounds(), nullptr);
    const Targets targets = besideOf(*mentions->tableView, cover);
    ASSERT_TRUE(targets.row) << "no row shows beside the sheet";
    ASSERT_TRUE(targets.reply) << "no reply button shows beside the sheet";

    const auto paneStatus = mentions->activeStatus;
    const auto selected = mentions->tableView->indexPathForSelectedRow();
    click(*targets.row);
    click(*targets.reply);
    EXPECT_EQ(mentions->activeStatus, paneStatus) << "the pane changed under the sheet";
    EXPECT_EQ(mentions->tableView->indexPathForSelectedRow(), selected) << "a row was selected under the sheet";
    EXPECT_TRUE(ActionSheet::visibleSheets().empty()) << "a row's sheet opened over the sheet";
    EXPECT_EQ(presented(*mentions), sheet) << "the sheet went";

    // Without the sheet the same points are the list's.
    sheet->dismissModalViewControllerAnimated(false);
    realTime.advance(1);
    ASSERT_EQ(presented(*mentions), nullptr);
    auto* hit = delegate->window()->hitTest(*targets.row, nullptr);
    EXPECT_TRUE(hit && hit->isDescendantOfView(mentions->tableView.get()));
    click(*targets.reply);
    ASSERT_EQ(ActionSheet::visibleSheets().size(), 1u) << "the reply button is not under the point";
    ActionSheet::visibleSheets().front()->tapOutside();
  }
}

}  // namespace
}  // namespace veltrin::testing
