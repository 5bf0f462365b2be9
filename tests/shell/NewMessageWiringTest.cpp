// A new direct message started from the contact picker in the real program: the picker's popover goes
// as the composer opens, so the composer's first Send sends.
#include "Classes/compose/ComposeView.h"
#include "Classes/detail/ContactDMViewController.h"
#include "Classes/shell/MessagesTabScreen.h"
#include "DemoShellTest.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;
using platform::ui::TestDriver;

// Drives the demo shell from the Messages tab through the contact picker and its search to the
// composer, then sends a message. The popover yields the picker, and picking a result makes the
// messages screen present the composer. The fetch and the send need time to run, so the test waits
// on a condition for both.
class NewMessageWiringTest : public DemoShellTest {};

TEST_F(NewMessageWiringTest, AMessageToAPickedFriendGoesOnTheFirstSend) {
  launchAsDemo();
  auto messages = selectTab<MessagesTabScreen>();
  ASSERT_NE(messages, nullptr);
  auto& window = *delegate->window();
  ASSERT_TRUE(ControlFinder::byImage(window, "dmicon.png").tap());
  ASSERT_EQ(platform::ui::Popover::visiblePopovers().size(), 1u);
  auto popover = platform::ui::Popover::visiblePopovers().front();
  auto picker = std::dynamic_pointer_cast<ContactDMViewController>(popover->contentViewController());
  ASSERT_NE(picker, nullptr);
  // An alert may or may not be up here. If one is, it is closed before the search, and the popover
  // must outlive that tap because it holds the picker.
  if (!platform::ui::AlertView::visibleAlerts().empty()) {
    ASSERT_TRUE(ControlFinder::byTitle(window, "OK").tap());
    EXPECT_TRUE(popover->isPopoverVisible()) << "the alert took its own tap";
  }
  // Searching before the fetch ends could leave the results empty.
  ASSERT_TRUE(realTime.runUntil([&] { return !picker->isFetching(); }, 30));

  ASSERT_NE(TestDriver::tap(*picker->searchBar()), nullptr);
  ASSERT_TRUE(TestDriver::type(*picker->searchBar(), "friend"));
  auto results = picker->searchController()->searchResultsTableView();
  ASSERT_GT(results->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(TestDriver::selectRow(*results, IndexPath::forRow(0, 0)));
  auto composer = std::dynamic_pointer_cast<ComposeView>(messages->modalViewController());
  ASSERT_NE(composer, nullptr);
  ASSERT_TRUE(composer->isDM());
  EXPECT_FALSE(popover->isPopoverVisible()) << "no popover lies hidden under the composer";
  ASSERT_TRUE(TestDriver::type(*composer->TweetText(), "hello from the picker"));

  // One tap on Send, through the window's touch path: the message is on its way and the notice says so.
  ASSERT_TRUE(ControlFinder::byTitle(*composer->view(), "Send").tap());
  // No time runs between the tap and this check, so a tap spent on closing a leftover popover
  // would fail here.
  EXPECT_TRUE(composer->sending());
  auto notice = shownNotice(*composer->view());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), "Processing");
  platform::display::ViewRenderer renderer;
  const auto picture = renderer.renderToImage(window);
  // A null target converts to window coordinates, which match the picture drawn from the whole
  // window.
  const auto panel = notice->superview()->convertRectToView(notice->superview()->bounds(), nullptr);
  const auto middle = picture.pixel(static_cast<int>(panel.midX()), static_cast<int>(panel.minY() + 60));
  // The channels are summed, so 70, 50 and 40 give 160 and pass under 180.
  EXPECT_LT(middle.r + middle.g + middle.b, 3 * 60) << "the dark panel is drawn over the composer";

  // A refused message would leave the composer presented, so its closing shows that the send
  // succeeded.
  ASSERT_TRUE(realTime.runUntil([&] { return messages->modalViewController() == nullptr; }, 30))
      << "the message was sent and the composer closed";
}

}  // namespace
}  // namespace veltrin::testing
