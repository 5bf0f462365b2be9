// The web engine's sandbox leaves a folder in the runtime folder for each web process it starts
// (.flatpak/webkit-<program's pid>-<n>). The real program on a private X server, with a runtime folder of
// its own: a run that ends as people end it leaves none of its own behind, and removes those a run killed
// outright left; a folder no run of the program made stays.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "support/LoopbackProcess.h"
#include "support/SkipOutsideCI.h"
#include "support/XvfbFixture.h"

namespace veltrin::endtoend {
namespace {

namespace fs = std::filesystem;

class WebProcessFoldersEndToEndTest : public EndToEndFixture {
 protected:
  void SetUp() override {
    runtime_ = parentHome_.path() + "/runtime";
    ASSERT_TRUE(fs::create_directory(runtime_));
    ::chmod(runtime_.c_str(), 0700);
  }

  // The names in the runtime folder's .flatpak, sorted.
  std::vector<std::string> sandboxFolders() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runtime_ + "/.flatpak", error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The program with its web pages ready (its web process started), on the private runtime folder.
  void startWithPages(ChildProcess& program) {
    auto environment = programEnvironment();
    environment.push_back({"XDG_RUNTIME_DIR", runtime_});
    std::string error;
    ASSERT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", {"--report-pages"},
                                     environment, &error))
        << error;
    std::string line;
    ASSERT_TRUE(program.awaitLine("web pages ready", &line, 120)) << program.transcript();
  }

  std::string runtime_;
  testing::XvfbFixture display_;
};

// Why the web engine ran its processes without its sandbox: told to, the programs it runs them with missing,
// or no namespaces of their own for them (what bwrap says when it tries to make them).
std::string whySandboxOff() {
  const std::string off = "the web engine runs without its sandbox here: ";
  if (std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"))
    return off + "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set in the tests' environment";
  std::string missing;
  for (const char* program : {"bwrap", "xdg-dbus-proxy"})
    if (testing::LoopbackProcess::findProgram(program).empty()) missing += std::string(missing.empty() ? "" : " and ") + program;
  if (!missing.empty())
    return off + missing + " is missing (the packages bubblewrap and xdg-dbus-proxy; scripts/install-deps installs them)";
  std::string said;
  if (FILE* bwrap = ::popen("bwrap --ro-bind / / --unshare-all true 2>&1", "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, bwrap)) said += buffer;
    if (::pclose(bwrap) == 0) said.clear();
  }
  return off + (said.empty() ? "bwrap makes its namespaces, yet the engine left no sandbox folder"
                             : "bwrap cannot make its namespaces (user namespaces must be allowed): " + said);
}

TEST_F(WebProcessFoldersEndToEndTest, NoSandboxFolderOutlivesTheRunThatMadeIt) {
  startService();
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_EQ(firstRun().size(), 50u);
  // Another program's folder, its process long gone: no run of ours made it.
  const std::string others = "webkit-1-1";
  fs::create_directories(runtime_ + "/.flatpak/" + others);
  std::ofstream(runtime_ + "/.flatpak/" + others + "/bwrapinfo.json") << "{\n    \"child-pid\": 2147483647\n}\n";

  ChildProcess killed;
  startWithPages(killed);
  const std::string killedPrefix = "webkit-" + std::to_string(killed.pid()) + "-";
  auto madeBy = [&](const std::string& prefix) {
    auto names = sandboxFolders();
    return std::count_if(names.begin(), names.end(), [&](const std::string& name) { return name.starts_with(prefix); });
  };
  if (madeBy(killedPrefix) == 0) VELTRIN_SKIP_OUTSIDE_CI(whySandboxOff());
  ASSERT_TRUE(killed.signal(SIGKILL)) << killed.transcript();
  killed.wait();
  EXPECT_GT(madeBy(killedPrefix), 0) << "a run killed outright removes nothing";

  ChildProcess program;
  startWithPages(program);
  const std::string ownPrefix = "webkit-" + std::to_string(program.pid()) + "-";
  EXPECT_GT(madeBy(ownPrefix), 0);
  ASSERT_TRUE(program.signal(SIGTERM)) << program.transcript();
  EXPECT_EQ(program.wait(), 0) << program.transcript();
  EXPECT_EQ(sandboxFolders(), std::vector<std::string>{others}) << "the killed run's are " << killedPrefix << "*, the ended run's "
                                                                << ownPrefix << "*";
}

}  // namespace
}  // namespace veltrin::endtoend
