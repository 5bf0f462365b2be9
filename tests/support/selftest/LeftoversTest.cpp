// What a test program leaves behind when it does not end as it should: the files of one killed by CTest's time
// limit, and the processes the suite's leftover-process check ends after every test, which must be this
// CTest run's own and never those of a test program a person runs by hand beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/BoundedWait.h"
#include "support/CTestRun.h"
#include "support/ChildRole.h"
#include "support/EndWithParent.h"
#include "support/ExecArrays.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/SeededServiceData.h"
#include "support/ServiceFixture.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

// Starts the stand-in as a test does, writes the folders of its data (the seeded copy and the copy the start
// made from it) to the descriptor it was handed, one a line, and waits to be killed.
constexpr const char* kSeedAndWaitRole = "seed-and-wait";
const ChildRole kSeedAndWait(kSeedAndWaitRole, [] {
  ServiceFixture service;
  std::string error;
  if (!service.start(&error)) {
    std::fprintf(stderr, "the service did not start: %s\n", error.c_str());
    return 1;
  }
  const auto seeded = std::filesystem::path(SeededServiceData::shared().folderFor(ServiceFixture::programPath(), {}));
  const std::string folders = seeded.parent_path().string() + "\n" + service.dataFolder() + "\n";
  if (::write(ChildRole::kDescriptor, folders.data(), folders.size()) != static_cast<ssize_t>(folders.size())) return 1;
  ::close(ChildRole::kDescriptor);
  for (;;) ::pause();
});

// What `descriptor` gives until its end, or until `lines` lines when that is more than zero (the service the
// child started holds the descriptor open as well).
std::string readAll(int descriptor, int lines = 0) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (lines <= 0 || std::count(text.begin(), text.end(), '\n') < lines) &&
                    (got = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
    else if (errno != EINTR) break;
  }
  return text;
}

// Whether `path` lies below `folder`, both taken as the files they name: either may be reached through a link.
bool below(const std::string& path, const std::string& folder) {
  std::error_code ignored;
  const auto relative = std::filesystem::weakly_canonical(path, ignored)
                            .lexically_relative(std::filesystem::weakly_canonical(folder, ignored));
  return !relative.empty() && *relative.begin() != "..";
}

TEST(Leftovers, ATestProgramKilledAfterSeedingLeavesNothingInTheTemporaryFolder) {
  const ScopedTemporaryFolder temporary("veltrin-leftovers-tmp");
  ASSERT_FALSE(temporary.path().empty());
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ChildRole::start(kSeedAndWaitRole, {"TMPDIR=" + temporary.path()}, pipe[1]);
  ::close(pipe[1]);
  ASSERT_GT(child, 0);
  const std::string report = readAll(pipe[0], 2);
  ::close(pipe[0]);
  // As CTest's time limit ends a test program: at once, with nothing of its own run on the way out.
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  std::vector<std::string> folders;
  for (size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1)
    folders.push_back(report.substr(at, end - at));
  ASSERT_EQ(folders.size(), 2u) << "the child wrote: " << report;
  // The child's data lies in the build's test homes, wherever those and the temporary folder it was handed lie
  // (a checkout below /tmp, or a TMPDIR inside the build).
  const std::string testHomes = buildDir() + "/test-homes";
  for (const auto& folder : folders) {
    EXPECT_TRUE(below(folder, testHomes)) << folder << " is not below " << testHomes;
    EXPECT_FALSE(below(folder, temporary.path())) << folder << " is in the temporary folder the child was handed";
    std::error_code ignored;
    if (below(folder, testHomes)) std::filesystem::remove_all(folder, ignored);
  }
  EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << temporary.path() << " holds what the killed program left";
}

// A stand-in for a process a test started: `sleep`, with exactly `environment`, ended when this thread ends.
pid_t startMarked(const std::vector<std::string>& environment) {
  const ExecArrays arrays({"/bin/sleep", "600"}, environment);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    endWithParent(parent, SIGKILL);
    ::execve(arrays.argv()[0], arrays.argv(), arrays.envp());
    ::_exit(127);
  }
  return pid;
}

bool ended(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

TEST(Leftovers, TheLeftoverCheckEndsOnlyWhatItsOwnCTestRunStarted) {
  const ScopedTemporaryFolder homes("veltrin-leftovers-homes");
  const ScopedTemporaryFolder tools("veltrin-leftovers-ctest");
  ASSERT_FALSE(homes.path().empty());
  ASSERT_FALSE(tools.path().empty());
  // This CTest run: a shell by the name ctest, which runs the check once told to go.
  const std::string ctest = tools.path() + "/ctest";
  std::filesystem::create_symlink("/bin/bash", ctest);
  int go[2], output[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(output), 0);
  const ExecArrays run({ctest, "-c", "read -r _; \"$0\" \"$1\"; status=$?; exit $status",
                        sourceDir() + "/tests/support/env/leftover-processes", homes.path()},
                       {"PATH=/usr/bin:/bin"});
  const pid_t parent = ::getpid();
  const pid_t runner = ::fork();
  if (runner == 0) {
    endWithParent(parent, SIGKILL);
    ::dup2(go[0], 0);
    ::dup2(output[1], 1);
    ::dup2(output[1], 2);
    ::execve(run.argv()[0], run.argv(), run.envp());
    ::_exit(127);
  }
  ::close(go[0]);
  ::close(output[1]);
  ASSERT_GT(runner, 0);
  const std::string thisRun = CTestRun::idOf(runner);
  ASSERT_FALSE(thisRun.empty());
  const std::string variable = CTestRun::kVariable;

  struct Case {
    const char* what;
    std::vector<std::string> environment;
    bool endedAndNamed;
  };
  const Case cases[] = {
      {"a child of a test program of this run, its parent gone",
       {"VELTRIN_TEST_OWN_HOME=" + homes.path() + "/run-own", "HOME=" + homes.path() + "/run-own/home",
        variable + "=" + thisRun},
       true},
      {"a child of a test program run by hand beside the run",
       {"VELTRIN_TEST_OWN_HOME=" + homes.path() + "/run-byhand", "HOME=" + homes.path() + "/run-byhand/home"},
       false},
      {"a child of a test program of another CTest run in the build",
       {"VELTRIN_TEST_OWN_HOME=" + homes.path() + "/run-other", "HOME=" + homes.path() + "/run-other/home",
        variable + "=1-1"},
       false},
      {"what a tool's test of this run started", {"HOME=" + homes.path() + "/tools/home"}, true},
      {"a process of the person's", {"HOME=/home/someone"}, false},
  };
  std::vector<pid_t> pids;
  for (const auto& each : cases) pids.push_back(startMarked(each.environment));
  for (const pid_t pid : pids) ASSERT_GT(pid, 0);
  // Each has exec'd its own environment before the check looks.
  for (const pid_t pid : pids) {
    ASSERT_TRUE(waitUntil([&] {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      return std::getline(comm, name) && name == "sleep";
    }));
  }
  ASSERT_EQ(::write(go[1], "\n", 1), 1);
  ::close(go[1]);
  const std::string said = readAll(output[0]);
  ::close(output[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(runner, &status, 0), runner);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const bool named = said.find("pid " + std::to_string(pids[i]) + ",") != std::string::npos;
    EXPECT_EQ(named, cases[i].endedAndNamed) << said;
    const bool gone = waitUntil([&] { return ended(pids[i]); }, cases[i].endedAndNamed ? 10 : 0);
    EXPECT_EQ(gone, cases[i].endedAndNamed);
    if (!gone) {
      ::kill(pids[i], SIGKILL);
      ::waitpid(pids[i], &status, 0);
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
