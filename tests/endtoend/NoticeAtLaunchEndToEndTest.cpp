// A start on each tab a launch can land on while the service is down: the window says why over the tab it
// shows, read from the X window, whether it draws its first frame at once or only after the launch's
// failures have had their second. The window host marks the window it is about to show and ends the wait
// with its first frame; the notice panel holds every screen's notice for it.
#include <signal.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/shell/ShellScreens.h"
#include "EndToEndFixture.h"
#include "LaunchFailureWords.h"
#include "NoticeOnScreen.h"
#include "platform/foundation/UserDefaults.h"
#include "support/HeldPort.h"
#include "support/XvfbFixture.h"

namespace veltrin::endtoend {
namespace {

struct LaunchCase {
  int tab;
  bool slow;  // the first frame comes after the failures' notices would have gone
};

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
  const std::string own = ownLaunchFailure(GetParam().tab);
  if (!own.empty()) EXPECT_EQ(word, own);
  else EXPECT_TRUE(isLaunchFailureWord(word)) << word;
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

// The program as `make run` starts it (build/app/veltrin on the display, pointed at a stand-in that has
// stopped answering: its ports refuse), left last on each tab: the X screen shows why over the tab it lands
// on, for as long as a notice stays up. One display and one data home serve every tab.
class NoticeAtLaunchProgramTest : public EndToEndFixture {
 protected:
  testing::XvfbFixture display_;
};

TEST_F(NoticeAtLaunchProgramTest, EveryTabSaysWhy) {
  startService();
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_EQ(firstRun().size(), 50u);
  service_.kill();
  // The stand-in's addresses refuse from now on, and no other server can take them meanwhile.
  testing::HeldPort http, https;
  ASSERT_GT(http.port(), 0);
  ASSERT_GT(https.port(), 0);
  auto environment = programEnvironment();
  environment.insert(environment.end(), {{"VELTRIN_SERVICE_HOST", "127.0.0.1:" + std::to_string(http.port())},
                                         {"VELTRIN_SERVICE_TLS_HOST", "127.0.0.1:" + std::to_string(https.port())}});
  NoticeOnScreen notice(launchFailureWords());
  for (int tab = 0; tab < ShellScreens::kTabCount; ++tab) {
    SCOPED_TRACE(ShellScreens::tabTitle(tab));
    // Read afresh: the last run wrote its own settings.
    platform::foundation::UserDefaults settings(childHome_.path() + "/" + platform::foundation::UserDefaults::kFileName);
    settings.setInteger(tab, "lastTabBarVisited");
    ASSERT_TRUE(settings.synchronize());
    ChildProcess program;
    ASSERT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", {}, environment,
                                     &error))
        << error;
    const std::string word = notice.read({}, 60);
    const std::string own = ownLaunchFailure(tab);
    if (!own.empty()) EXPECT_EQ(word, own);
    else EXPECT_TRUE(isLaunchFailureWord(word)) << word;
    if (word != "none") {
      EXPECT_TRUE(notice.gone()) << "the notice stays";
    }
    ASSERT_TRUE(program.signal(SIGTERM)) << program.transcript();
    EXPECT_EQ(program.wait(), 0) << program.transcript();
  }
  expectFilesWhole();
}

}  // namespace
}  // namespace veltrin::endtoend
