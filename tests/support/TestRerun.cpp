/*
 * Forks, runs the same executable again with a filter for the running test, and gathers its exit
 * status and log. The repeated test reaches the same call again, so it must tell from its
 * environment that it is the child, or it would start another.
 */
#include "TestRerun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "BoundedWait.h"
#include "EndWithParent.h"
#include "ExecArrays.h"

namespace veltrin::testing {

// Must be called from inside a running test, as current_test_info() is null elsewhere.
TestRerun rerunCurrentTest(const std::vector<std::string>& environment, const std::string& logFile, double seconds) {
  TestRerun run;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string program = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  // Built before the fork: in a child of a threaded process, allocating memory could hang on a
  // lock another thread held.
  ExecArrays arrays({program, filter}, environment);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    endWithParent(parent, SIGKILL);
    // Close-on-exec closes this descriptor at execve, while the dup2 copies at 1 and 2 stay open.
    // Status 127 reports a log that cannot be opened or a failed execve.
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) ::_exit(127);
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::execve(program.c_str(), arrays.argv(), arrays.envp());
    ::_exit(127);
  }
  // Only a failed fork gets here, since the child ends in execve or _exit.
  if (child <= 0) {
    run.output = "the test could not start again in a child";
    return run;
  }
  int status = 0;
  run.ended = waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, seconds);
  // The negative pid kills the child's whole process group, including helpers it started there;
  // the waitpid then reaps the child and fills `status`.
  if (!run.ended) {
    ::kill(-child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  // An exit code of 3 gives 3; a child killed by SIGKILL (9) gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream log(logFile);
  run.output.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace veltrin::testing
