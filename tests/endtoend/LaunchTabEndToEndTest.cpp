// A start on the tab the person left last: the Lists tab with no list chosen opens its picker, as a
// selection of the tab does, on the real window: in the same place and at the same size as a choice of the
// tab opens it, lying on its side or upright, with a window manager and without.
#include "EndToEndFixture.h"
#include "support/WindowManagerFixture.h"

namespace veltrin::endtoend {
namespace {

using LaunchTabEndToEndTest = WindowedEndToEndFixture;

TEST_F(LaunchTabEndToEndTest, ARestartOnTheListsTabOpensItsPickerWhereAChoiceOfTheTabDoes) {
  ASSERT_EQ(firstRun().size(), 50u);
  struct Case {
    const char* name;
    bool portrait;
    bool manager;
  };
  const Case cases[] = {{"landscape", false, false},
                        {"portrait", true, false},
                        {"landscape, window manager", false, true},
                        {"portrait, window manager", true, true}};
  testing::WindowManagerFixture manager;
  bool managed = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.manager && !managed) {
      std::string error;
      ASSERT_TRUE(manager.start(&error)) << error;
      managed = true;
    }
    auto environment = windowedChild();
    if (c.portrait) environment.emplace_back("VELTRIN_E2E_PORTRAIT", "1");
    auto child = startChild("lists-at-launch", std::string(kPagesOf50) + ",lastTabBarVisited=4", environment);
    EXPECT_EQ(expectLine(*child, "tab "), "4");
    EXPECT_EQ(expectLine(*child, "picker "), "lists");
    EXPECT_EQ(expectLine(*child, "window "), "drawn");
    const std::string atStart = expectLine(*child, "picker at start ");
    const std::string afterChoice = expectLine(*child, "picker after choice ");
    EXPECT_NE(afterChoice, "none");
    EXPECT_NE(afterChoice, "unread");
    EXPECT_EQ(atStart, afterChoice) << "the picker's frame in the window (x,y,width,height)";
    expectCleanExit(*child);
  }
  manager.stop();
}

}  // namespace
}  // namespace veltrin::endtoend
