// The home tab's drafts list in the program, when the drafts cannot be read: the alert says so over the
// popover and takes its own tap; the popover stays.
#include <filesystem>
#include <fstream>

#include "ShellTestSupport.h"

#include "Classes/compose/DraftsViewController.h"
#include "Classes/shell/ScreenMakers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "support/controls/AlertDrawing.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

// One draft is stored through the live database handler, then the accounts file is overwritten
// with bytes that are no database, so the drafts button has to open its list over a failed read.
// The list is expected inside a navigation controller in the one visible popover, with no rows and
// a single alert on top. Tapping OK must close that alert and nothing else.
TEST_F(ShellTest, TheDraftsListSaysOverItsPopoverThatTheDraftsCouldNotBeRead) {
  installScreenMakers(ShellScreens::current());
  launchSignedIn({"ann"});
  delegate->dbHandler()->storeDraftForAccount(0, "kept", std::nullopt, 0, {}, {}, "ann");
  const std::string path = DBHandlerUpdate::accountsFilePath();
  // SQLite keeps recent writes in these side files. With the log left in place, the stored draft
  // might still be read after the main file is ruined.
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');

  auto& window = *delegate->window();
  ASSERT_TRUE(ControlFinder::byImage(window, "draftsicon.png").tap());
  auto popovers = platform::ui::Popover::visiblePopovers();
  ASSERT_EQ(popovers.size(), 1u);
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(popovers[0]->contentViewController());
  ASSERT_NE(navigation, nullptr);
  auto drafts = std::dynamic_pointer_cast<DraftsViewController>(navigation->topViewController());
  ASSERT_NE(drafts, nullptr);
  ASSERT_TRUE(drafts->tableView());
  // The stored draft must not appear, which shows that the read did fail.
  EXPECT_EQ(drafts->tableView()->numberOfRowsInSection(0), 0);

  auto alerts = platform::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(AlertDrawing::shows(*alerts[0], "Notice", "Your drafts could not be read.", {"OK"}));
  EXPECT_EQ(window.subviews().back(), alerts[0]) << "the alert lies above the popover";
  ASSERT_TRUE(ControlFinder::byTitle(window, "OK").tap());
  EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
  EXPECT_TRUE(popovers[0]->isPopoverVisible());
}

}  // namespace
}  // namespace veltrin::testing
