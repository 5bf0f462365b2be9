// A test's private X server ends with the test, however the test ends: passed, failed, ended early (no
// destructor or exit handler runs) or killed as CTest's time limit kills it (SIGKILL to the test's process alone).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/BoundedWait.h"
#include "support/EndWithParent.h"
#include "support/ExecArrays.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/XvfbFixture.h"

namespace veltrin::testing {
namespace {

constexpr const char* kEnding = "VELTRIN_XVFB_TEST_ENDING";

// The state and start time of a process ("" once it is gone): a process that has ended and not been
// reaped yet is a zombie ("Z").
std::string stateOf(pid_t pid, std::string* started) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return "";
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string state, field;
  fields >> state;
  for (int index = 1; index < 20 && fields >> field; ++index) {
  }
  *started = field;
  return state;
}

// Runs this program's child case below in a child process that ends as `ending` says, with `temporary` as its
// TMPDIR (a child ended early or killed leaves its fixture's folders there); the X server's pid it reports, or -1.
pid_t startChild(const std::string& ending, const std::string& temporary, pid_t* child, int* report) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  // The first of a name the child's environment holds twice is the one it reads.
  std::vector<std::string> environment{std::string(kEnding) + "=" + ending, "TMPDIR=" + temporary};
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  const ExecArrays arrays({"/proc/self/exe", "--gtest_filter=XvfbFixtureTest.DISABLED_ChildEndsAsTold",
                           "--gtest_also_run_disabled_tests"},
                          std::move(environment));
  const pid_t parent = ::getpid();
  *child = ::fork();
  if (*child == 0) {
    endWithParent(parent, SIGKILL);
    ::dup2(fds[1], 3);
    // Its own test's report ("failed as told") would read as this one's.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execve(arrays.argv()[0], arrays.argv(), arrays.envp());
    ::_exit(127);
  }
  ::close(fds[1]);
  *report = fds[0];
  std::string line;
  waitUntil([&] {
    pollfd readable{*report, POLLIN, 0};
    char chunk[64];
    ssize_t n = ::poll(&readable, 1, 0) > 0 ? ::read(*report, chunk, sizeof chunk) : 0;
    if (n > 0) line.append(chunk, std::size_t(n));
    return n < 0 || line.find('\n') != std::string::npos || (readable.revents & POLLHUP);
  }, 60);
  return line.find('\n') != std::string::npos ? pid_t(std::atoi(line.c_str())) : -1;
}

TEST(XvfbFixtureTest, TheServerEndsWithTheTestHoweverItEnds) {
  // A server whose test has gone comes to this process, which reaps it, rather than to an init that may not.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const ScopedTemporaryFolder temporary("veltrin-xvfb-children");
  ASSERT_FALSE(temporary.path().empty());
  const struct {
    const char* ending;
    bool exited;
    int status;  // the exit status, or the signal that ended it
  } cases[] = {{"passed", true, 0}, {"failed", true, 1}, {"ended early", true, 3}, {"killed", false, SIGKILL}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.ending);
    pid_t child = -1;
    int report = -1;
    const pid_t server = startChild(each.ending, temporary.path(), &child, &report);
    ASSERT_GT(child, 0);
    std::string started;
    const bool reported = server > 0 && !stateOf(server, &started).empty();
    if (std::string(each.ending) == "killed") ::kill(child, SIGKILL);
    int status = 0;
    const bool ended = waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 60);
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    ::close(report);
    ASSERT_TRUE(reported) << "the child's X server did not start";
    ASSERT_TRUE(ended) << "the child did not end";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), each.status);
    EXPECT_EQ(WIFEXITED(status), each.exited);
    EXPECT_TRUE(waitUntil([&] {
      ::waitpid(server, nullptr, WNOHANG);
      std::string now;
      const std::string state = stateOf(server, &now);
      return state.empty() || state == "Z" || now != started;
    }, 30)) << "the X server " << server << " still runs after its test";
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The child's side of the case above, run only by it: a test with a private X server that tells the server's
// pid on descriptor 3 and ends as it is told.
TEST(XvfbFixtureTest, DISABLED_ChildEndsAsTold) {
  const char* ending = std::getenv(kEnding);
  ASSERT_NE(ending, nullptr);
  XvfbFixture display;
  std::string error;
  ASSERT_TRUE(display.start(&error)) << error;
  const std::string line = std::to_string(display.serverPid()) + "\n";
  ASSERT_EQ(::write(3, line.data(), line.size()), ssize_t(line.size()));
  const std::string told = ending;
  if (told == "failed") ADD_FAILURE() << "failed as told";
  if (told == "ended early") std::_Exit(3);  // no destructor runs
  if (told == "killed") ::pause();
}

}  // namespace
}  // namespace veltrin::testing
