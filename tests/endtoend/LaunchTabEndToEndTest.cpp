// A start on the tab the person left last: the Lists tab with no list chosen opens its picker, as a
// selection of the tab does, on the real window.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using LaunchTabEndToEndTest = WindowedEndToEndFixture;

TEST_F(LaunchTabEndToEndTest, ARestartOnTheListsTabOpensItsPicker) {
  ASSERT_EQ(firstRun().size(), 50u);
  auto child = startChild("lists-at-launch", std::string(kPagesOf50) + ",lastTabBarVisited=4", windowedChild());
  EXPECT_EQ(expectLine(*child, "tab "), "4");
  EXPECT_EQ(expectLine(*child, "picker "), "lists");
  EXPECT_EQ(expectLine(*child, "window "), "drawn");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
