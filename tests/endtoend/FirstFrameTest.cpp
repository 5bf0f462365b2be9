// The program on a private X server reports its first frame: the one that shows the home list's rows
// restored from the cache, or with --empty-window the first frame of a bare window, and ends cleanly,
// whatever tab the launch lands on.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "EndToEndFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "support/BoundedWait.h"
#include "support/CommandOutput.h"
#include "support/XvfbFixture.h"

namespace veltrin::endtoend {
namespace {

using testing::commandOutput;

std::string mappedFiles(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  return std::string((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
}

class FirstFrameTest : public EndToEndFixture {
 protected:
  // Runs the real program on the display, in a person's locale when one is named; the milliseconds it
  // reports (-1 when it reports none), which scripts read with a decimal point whatever the locale.
  double firstFrame(const std::vector<std::string>& arguments, const std::string& locale = "", double seconds = 300) {
    ChildProcess program;
    std::string error;
    auto environment = programEnvironment();
    if (!locale.empty()) environment.insert(environment.end(), {{"LANG", locale}, {"LC_ALL", locale}});
    EXPECT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", arguments,
                                     environment, &error))
        << error;
    std::string ms = expectLine(program, "first frame ", seconds);
    EXPECT_TRUE(std::regex_match(ms, std::regex("[0-9]+\\.[0-9] ms"))) << "\"" << ms << "\"";
    EXPECT_EQ(program.wait(), 0) << program.transcript();
    return ms.empty() ? -1 : std::atof(ms.c_str());
  }
  testing::XvfbFixture display_;
};

TEST_F(FirstFrameTest, TheProgramReportsTheFirstFrameThatShowsTheCachedRowsAndEnds) {
  startService();
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_EQ(firstRun().size(), 50u);
  EXPECT_GT(firstFrame({"--report-first-frame"}), 0);
  EXPECT_GT(firstFrame({"--empty-window", "--report-first-frame"}), 0);
  EXPECT_GT(firstFrame({"--report-first-frame"}, "de_DE.UTF-8"), 0);
  expectFilesWhole();
}

// Each tab as the one the person left last: those that list rows, and those that show none at a launch
// (Search, and Lists with its picker loading), each end with the line.
TEST_F(FirstFrameTest, TheReportEndsWhateverTabTheLaunchLandsOn) {
  startService();
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_EQ(firstRun().size(), 50u);
  for (int tab : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    // Read afresh: the last run wrote its own settings.
    platform::foundation::UserDefaults settings(childHome_.path() + "/" + platform::foundation::UserDefaults::kFileName);
    settings.setInteger(tab, "lastTabBarVisited");
    ASSERT_TRUE(settings.synchronize());
    EXPECT_GT(firstFrame({"--report-first-frame"}, "", 120), 0);
  }
  expectFilesWhole();
}

// WebKit is no part of the start, nor of the first page a person opens: the program opens its web module
// and prepares a page once the window is idle after the first frame, and the first row tapped shows its
// status on that page (the pane's web view takes the prepared one over).
TEST_F(FirstFrameTest, WebKitLoadsWhileIdleAfterTheFirstFrameAndTheFirstPageUsesIt) {
#ifndef VELTRIN_WEB_MODULE
  GTEST_SKIP() << "this build links WebKit into the program (sanitized builds do)";
#endif
  if (commandOutput("sh -c 'command -v xdotool'").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
  startService();
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_EQ(firstRun().size(), 50u);
  ChildProcess program;
  ASSERT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", {"--report-pages"},
                                   programEnvironment(), &error))
      << error;
  // The lines come in the order things happened: a module opened before the first frame would come
  // before its line, and the wait for it after the frame would fail.
  expectLine(program, "first frame ", 120);
  expectLine(program, "web module opened", 60);
  expectLine(program, "web pages ready", 60);
  std::string maps = mappedFiles(program.pid());
  EXPECT_NE(maps.find("veltrin-web.so"), std::string::npos) << "no tap came, yet the module should be open";
  EXPECT_NE(maps.find("libwebkitgtk"), std::string::npos);
  std::string window;
  ASSERT_TRUE(testing::waitUntil([&] { return !(window = commandOutput("xdotool search --onlyvisible --name '^Veltrin HD$' | head -1")).empty(); }, 60))
      << "the window did not show";
  // Rows fill the left of the window below its bars; tapping one shows its pages in the pane.
  // A tap that comes before the rows take input is tapped again.
  std::string shown;
  for (int tap = 0; tap < 4 && shown.empty(); ++tap) {
    commandOutput("xdotool mousemove --window " + window + " 300 600 click 1");
    program.awaitLine("page shown", &shown, 15);
  }
  EXPECT_EQ(shown, "page shown on the prepared page") << program.transcript();
  // A child already reaped reads -1, and kill(-1) as root would reach every process.
  ASSERT_TRUE(program.signal(SIGTERM)) << program.transcript();
  EXPECT_EQ(program.wait(), 0) << program.transcript();
}

}  // namespace
}  // namespace veltrin::endtoend
