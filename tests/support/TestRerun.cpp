#include "TestRerun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "BoundedWait.h"
#include "ExecArrays.h"

namespace veltrin::testing {

TestRerun rerunCurrentTest(const std::vector<std::string>& environment, const std::string& logFile, double seconds) {
  TestRerun run;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string program = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  ExecArrays arrays({program, filter}, environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, arrays.argv(), arrays.envp());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0 || child <= 0) {
    run.output = "the test could not start again in a child";
    return run;
  }
  int status = 0;
  run.ended = waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, seconds);
  if (!run.ended) {
    ::kill(-child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream log(logFile);
  run.output.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace veltrin::testing
