// A start on each tab a launch can land on while the service is down: the window says why over the tab it
// shows, read from the X window, whether it draws its first frame at once or only after the launch's
// failures have had their second. The window host marks the window it is about to show and ends the wait
// with its first frame; the notice panel holds every screen's notice for it.
#include <cctype>
#include <string>
#include <vector>

#include "Classes/shell/ShellScreens.h"
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

struct LaunchCase {
  int tab;
  bool slow;  // the first frame comes after the failures' notices would have gone
};

// The word a tab's own launch failure says over it; empty for a tab that loads nothing that can fail at launch.
std::string ownFailure(int tab) {
  switch (tab) {
    case 0:
    case 1: return "Could not connect to the server.";
    case 2: return "Error Loading DMs!";
    case 5: return "Error Loading tweets!";
    default: return {};
  }
}

class NoticeAtLaunchEndToEndTest : public WindowedEndToEndFixture, public ::testing::WithParamInterface<LaunchCase> {
 protected:
  // The child started on the case's tab, once it says it is there.
  auto launchOnTab() {
    auto more = windowedChild();
    if (GetParam().slow) more.emplace_back("VELTRIN_E2E_SLOW_WINDOW", "1");
    auto child = startChild("notice-at-launch",
                            std::string(kPagesOf50) + ",lastTabBarVisited=" + std::to_string(GetParam().tab), more);
    EXPECT_EQ(expectLine(*child, "tab "), std::to_string(GetParam().tab));
    return child;
  }
};

TEST_P(NoticeAtLaunchEndToEndTest, TheTabShownSaysWhy) {
  ASSERT_EQ(firstRun().size(), 50u);
  service_.kill();
  auto child = launchOnTab();
  // The tab's own failure where it has one, else the launch's latest (whichever of them landed last).
  const std::string word = expectLine(*child, "word ");
  const std::string own = ownFailure(GetParam().tab);
  if (!own.empty()) EXPECT_EQ(word, own);
  else EXPECT_TRUE(word == ownFailure(0) || word == ownFailure(2) || word == ownFailure(5)) << word;
  EXPECT_EQ(expectLine(*child, "notice "), "gone");
  expectCleanExit(*child);
}

// With the service up the launch's work notices ("Loading…") end before a late first frame: none is put
// up after it.
TEST_P(NoticeAtLaunchEndToEndTest, AnsweredWorkLeavesNoNotice) {
  ASSERT_EQ(firstRun().size(), 50u);
  auto child = launchOnTab();
  EXPECT_EQ(expectLine(*child, "word "), "none");
  expectCleanExit(*child);
}

// Every tab a launch can land on: the one the person left last.
std::vector<LaunchCase> launchCases() {
  std::vector<LaunchCase> cases;
  for (int tab = 0; tab < ShellScreens::kTabCount; ++tab)
    for (bool slow : {false, true}) cases.push_back({tab, slow});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tabs, NoticeAtLaunchEndToEndTest, ::testing::ValuesIn(launchCases()), [](const auto& info) {
  std::string name;
  for (char c : std::string(ShellScreens::tabTitle(info.param.tab)))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name + (info.param.slow ? "SlowerThanANotice" : "AtOnce");
});

}  // namespace
}  // namespace veltrin::endtoend
