// A launch on stored rows in landscape with the split view: Home's pane shows the list's first row whole
// before anything is touched, as the X window shows it.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using LaunchPaneEndToEndTest = WindowedEndToEndFixture;

TEST_F(LaunchPaneEndToEndTest, ALaunchOnStoredRowsShowsTheFirstInThePaneWhole) {
  ASSERT_EQ(firstRun().size(), 50u);
  const auto restored = statusIDs(restoredFromCache());
  ASSERT_FALSE(restored.empty());
  auto child = startChild("pane-at-launch", std::string(kPagesOf50) + ",split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "pane "), "row 0 " + std::to_string(restored.front()) + " whole");
  EXPECT_EQ(expectLine(*child, "window "), "drawn");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
