/*
 * Launches a program in a process group of its own and waits on a pipe for the first line it
 * writes. start() ends a daemon it still holds, prepares the arguments, forks, and reads until a
 * line end, the end of the pipe or the deadline. pid_ is the only state: above 0 while there is a
 * child to stop and reap, which stop() does before setting it back to -1.
 */
#include "ReportingDaemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "EndWithParent.h"

namespace veltrin::testing {

ReportingDaemon::~ReportingDaemon() { stop(); }

std::string ReportingDaemon::start(const std::string& program, const std::string& name,
                                   const std::vector<std::string>& arguments, double seconds, std::string* error) {
  stop();
  // The arguments are ready before the fork: a child of a threaded program only calls what is safe there.
  std::vector<std::string> filled;
  for (std::string argument : arguments) {
    // Only the first "{fd}" of an argument is replaced: "--address={fd}" becomes "--address=3".
    auto at = argument.find(kDescriptor);
    if (at != std::string::npos) argument.replace(at, std::string(kDescriptor).size(), std::to_string(kReportOn));
    filled.push_back(std::move(argument));
  }
  std::vector<char*> argv{const_cast<char*>(name.c_str())};
  // These pointers reach into `filled`, which must not change or go away before the exec.
  for (auto& argument : filled) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = "pipe failed";
    return "";
  }
  // Taken before the fork, as in the child getpid() would give the child's own id.
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    if (error) *error = "fork failed";
    return "";
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    // SIGTERM, so that an X server removes its lock file as it goes.
    endWithParent(parent, SIGTERM);
    // The write end, without close-on-exec, at the number the arguments name.
    if (fds[1] == kReportOn) {
      ::fcntl(kReportOn, F_SETFD, 0);
    } else {
      ::dup2(fds[1], kReportOn);
    }
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  pid_ = pid;
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    // A negative timeout would make poll wait without end, so the time left is held to at least 1
    // ms.
    if (::poll(&p, 1, std::max(1, left)) <= 0) continue;
    char buffer[256];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    // Zero means that no write end is open any more, as when execv failed and the child exited;
    // the wait then ends before the deadline. This needs the parent's own write end closed above.
    if (n <= 0) break;
    line.append(buffer, std::size_t(n));
    if (line.find('\n') != std::string::npos) break;
  }
  ::close(fds[0]);
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) {
    stop();
    if (error) *error = name + " reported nothing within the time allowed";
  }
  return line;
}

void ReportingDaemon::stop() {
  // Without this test a pid_ of -1 would make kill() signal every process the user may signal.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  ::kill(pid_, SIGTERM);
  // Both were signalled because the group exists only once the child has run setpgid.
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    ::poll(nullptr, 0, 10);  // daemons exit within moments of SIGTERM
  }
  pid_ = -1;
}

}  // namespace veltrin::testing
