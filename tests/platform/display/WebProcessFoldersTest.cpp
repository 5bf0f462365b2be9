// The web engine's sandbox folders in a runtime folder of the test's own: a run removes its folders whose
// process has ended, the rest as it ends, and what ended runs of the program left; folders of runs that
// still go on, of other programs, and folders the engine is still setting up stay.
#include "platform/display/WebProcessFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "support/TempHome.h"

namespace platform::display {
namespace {

namespace fs = std::filesystem;

// Beyond any pid_max: never a running process.
constexpr pid_t kNeverRuns = 2147483647;

std::string startTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  return field;
}

class WebProcessFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = home_.path() + "/runtime";
    fs::create_directories(runtime_ + "/.flatpak");
    fs::create_directories(runtime_ + "/veltrin-hd");
  }
  // A sandbox folder naming `process` (none: no bwrapinfo.json yet).
  void sandbox(const std::string& name, pid_t process) {
    fs::create_directories(runtime_ + "/.flatpak/" + name);
    if (process) std::ofstream(runtime_ + "/.flatpak/" + name + "/bwrapinfo.json") << "{\n    \"child-pid\": " << process << ",\n    \"pid-namespace\": 4026532175\n}\n";
  }
  void note(pid_t pid, const std::string& started) {
    std::ofstream(runtime_ + "/veltrin-hd/web-run-" + std::to_string(pid) + "-" + started);
  }
  std::set<std::string> names(const std::string& folder) const {
    std::set<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runtime_ + "/" + folder, error)) found.insert(entry.path().filename());
    return found;
  }

  veltrin::testing::TempHome home_;
  std::string runtime_;
};

TEST_F(WebProcessFoldersTest, ARunRemovesWhatIsProvablyItsOwnAndEndedAndLeavesTheRest) {
  const std::string self = std::to_string(::getpid()), parent = std::to_string(::getppid());
  const std::string never = std::to_string(kNeverRuns), other = std::to_string(kNeverRuns - 1);
  struct Case {
    std::string name;
    pid_t process;
    bool afterBegin, afterEnd;  // still there
  } cases[] = {
      {"webkit-" + self + "-1", kNeverRuns, false, false},        // this run's, its process ended
      {"webkit-" + self + "-2", ::getpid(), true, false},         // this run's, its process runs
      {"webkit-" + self + "-3", 0, true, false},                  // this run's, being set up
      {"webkit-" + never + "-1", kNeverRuns, false, false},       // a run that ended (its note below)
      {"webkit-" + never + "-2", ::getpid(), true, true},         // the same run's, its process still runs
      {"webkit-" + parent + "-1", kNeverRuns, true, true},        // a run that still goes on
      {"webkit-1-1", kNeverRuns, false, false},                   // a run whose number is taken again since
      {"webkit-" + other + "-1", kNeverRuns, true, true},         // another program's: no note names it
      {"webkit-" + self + "-x", kNeverRuns, true, true},          // not the engine's name
      {"something-else", kNeverRuns, true, true},
  };
  for (const auto& c : cases) sandbox(c.name, c.process);
  note(kNeverRuns, "5");
  note(::getppid(), startTimeOf(::getppid()));
  note(1, "0");

  WebProcessFolders folders(runtime_, ::getpid());
  folders.begin();
  std::set<std::string> left = names(".flatpak");
  for (const auto& c : cases) EXPECT_EQ(left.count(c.name), c.afterBegin ? 1u : 0u) << c.name << " after the start";
  const std::string own = "web-run-" + self + "-" + startTimeOf(::getpid());
  EXPECT_EQ(names("veltrin-hd"), (std::set<std::string>{"web-run-" + never + "-5", "web-run-" + parent + "-" +
                                                        startTimeOf(::getppid()), own}))
      << "a note goes once none of its run's folders is left";

  folders.end();
  left = names(".flatpak");
  for (const auto& c : cases) EXPECT_EQ(left.count(c.name), c.afterEnd ? 1u : 0u) << c.name << " after the end";
  EXPECT_EQ(names("veltrin-hd").count(own), 0u);
}

// With no note left, the end leaves no folder of its own behind; a runtime folder with no sandbox folder
// at all is no error.
TEST_F(WebProcessFoldersTest, TheLastRunToEndTakesTheNotesFolderWithIt) {
  WebProcessFolders folders(runtime_, ::getpid());
  fs::remove(runtime_ + "/.flatpak");
  folders.begin();
  EXPECT_EQ(names("veltrin-hd").size(), 1u);
  folders.end();
  EXPECT_FALSE(fs::exists(runtime_ + "/veltrin-hd"));
}

}  // namespace
}  // namespace platform::display
