/*
 * Runs another program as a child and talks to it in lines over two pipes, one for its reports and
 * one for commands to its standard input. Both ways of starting meet in launch, which sets the pid
 * and the two descriptors that the other methods use. Bytes read from the child gather in buffer_,
 * and nextLine cuts them into lines for awaitLine and the transcript. Once the child is reaped
 * pid_ goes back to -1, which keeps later signals and waits from reaching a process that has since
 * taken the same pid.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/EndWithParent.h"
#include "support/EnvironmentEntries.h"
#include "support/ExecArrays.h"

namespace veltrin::endtoend {

namespace {

std::string& programPath() {
  static std::string path;
  return path;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process's environment with `changes` set over it, as execve takes it.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string name = testing::splitEnvironmentEntry(*entry).first;
    bool changed = false;
    for (const auto& change : changes) changed = changed || change.first == name;
    if (!changed) entries.emplace_back(*entry);
  }
  // A name set twice takes its last value, as setenv in turn would.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // For changes A=1, B=2, A=3 the first A is passed over, giving B=2 then A=3.
    bool setAgain = false;
    for (std::size_t later = i + 1; later < changes.size(); ++later) setAgain = setAgain || changes[later].first == changes[i].first;
    if (!setAgain) entries.push_back(changes[i].first + "=" + changes[i].second);
  }
  return entries;
}

}  // namespace

void ChildProcess::setProgramPath(std::string path) { programPath() = std::move(path); }

ChildProcess::~ChildProcess() {
  kill();
  if (commandFd_ >= 0) ::close(commandFd_);
  if (reportFd_ >= 0) ::close(reportFd_);
}

bool ChildProcess::start(const std::string& scenario,
                         const std::vector<std::pair<std::string, std::string>>& environment, std::string* error) {
  // With no path set, /proc/self/exe makes the child run the same executable as the parent.
  std::string program = programPath().empty() ? "/proc/self/exe" : programPath();
  auto withReportFd = environment;
  // Put at the front because environmentWith keeps the last value of a name, so an entry of the
  // caller's for the same variable wins.
  withReportFd.insert(withReportFd.begin(), {"VELTRIN_E2E_REPORT_FD", "3"});
  return launch(program, {"--scenario", scenario}, 3, withReportFd, error);
}

bool ChildProcess::startProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::pair<std::string, std::string>>& environment,
                                std::string* error) {
  return launch(program, arguments, STDOUT_FILENO, environment, error);
}

bool ChildProcess::launch(const std::string& program, std::vector<std::string> arguments, int reportFd,
                          const std::vector<std::pair<std::string, std::string>>& environment, std::string* error) {
  int reports[2], commands[2];
  if (::pipe2(reports, O_CLOEXEC) != 0 || ::pipe2(commands, O_CLOEXEC) != 0) {
    *error = "cannot make pipes";
    return false;
  }
  // By convention the first argument is the program itself; the caller's arguments follow it.
  arguments.insert(arguments.begin(), program);
  // Made before the fork: a child of a threaded process that allocates can wait for ever on a lock
  // another thread held at the fork.
  const testing::ExecArrays arrays(std::move(arguments), environmentWith(environment));
  // Taken before the fork, as getpid in the child would give the child's own pid.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    *error = "cannot fork";
    return false;
  }
  if (pid_ == 0) {
    testing::endWithParent(parent, SIGKILL);
    // The report pipe goes to a fixed descriptor so the child finds it after exec.
    ::dup2(commands[0], STDIN_FILENO);
    ::dup2(reports[1], reportFd);
    ::execve(program.c_str(), arrays.argv(), arrays.envp());
    ::_exit(127);
  }
  ::close(reports[1]);
  ::close(commands[0]);
  reportFd_ = reports[0];
  commandFd_ = commands[1];
  ::fcntl(reportFd_, F_SETFL, ::fcntl(reportFd_, F_GETFL) | O_NONBLOCK);
  // True means the fork worked, not that the program ran: a failed execve shows later as exit
  // status 127.
  return true;
}

bool ChildProcess::nextLine(std::string* line, double seconds) {
  auto start = std::chrono::steady_clock::now();
  auto heard = start;
  for (;;) {
    auto end = buffer_.find('\n');
    // Looked at before ended_, so lines that arrived ahead of the child's end are still handed
    // out, one for each call.
    if (end != std::string::npos) {
      *line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      lastLine_ = *line;
      lines_.push_back(*line);
      return true;
    }
    if (ended_ || reportFd_ < 0) return false;
    // Either limit kills the child. With the default 300 seconds, a child that says nothing goes
    // after about 60; with 10 seconds allowed, it goes after about 10.
    if (secondsSince(start) > seconds || secondsSince(heard) > kSilenceLimit) {
      kill();
      return false;
    }
    pollfd poller{reportFd_, POLLIN, 0};
    // Waking every 200 ms lets the limits above be checked while the child is quiet.
    if (::poll(&poller, 1, 200) <= 0) continue;
    char chunk[4096];
    ssize_t n = ::read(reportFd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      // Bytes without a newline count as a sign of life too.
      heard = std::chrono::steady_clock::now();
    } else if (n == 0) {
      ended_ = true;
      noteEnding();
    }
  }
}

void ChildProcess::noteStatus(int status) {
  // A child ended by a signal has no exit status, so -1 stands for it.
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (WIFSIGNALED(status)) ending_ = std::string("(ended by signal ") + std::to_string(WTERMSIG(status)) + ", " + ::strsignal(WTERMSIG(status)) + ")";
  else ending_ = "(ended with status " + std::to_string(exitStatus_) + ")";
}

void ChildProcess::noteEnding() {
  // The pipe closes as the child ends; give it a moment to be reaped so the transcript can say how.
  for (int attempt = 0; pid_ > 0 && attempt < 50; ++attempt) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      noteStatus(status);
      return;
    }
    ::usleep(20000);
  }
}

bool ChildProcess::awaitLine(const std::string& prefix, std::string* line, double seconds) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    // Skipped lines use up the same allowance: after 100 of 300 seconds, nextLine gets 200.
    double left = seconds - secondsSince(start);
    if (left <= 0 || !nextLine(line, left)) return false;
    // rfind from position 0 can match at the line's start alone.
    if (line->rfind(prefix, 0) == 0) return true;
  }
}

void ChildProcess::send(const std::string& command) {
  if (commandFd_ < 0) return;
  std::string text = command + "\n";
  [[maybe_unused]] ssize_t written = ::write(commandFd_, text.data(), text.size());
}

int ChildProcess::wait(double seconds) {
  // nextLine may have reaped the child already, at the close of its pipe; the status kept then is
  // the answer.
  if (pid_ <= 0) return exitStatus_;
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (secondsSince(start) < seconds) {
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      noteStatus(status);
      return exitStatus_;
    }
    // Drain what it still says so a full pipe never blocks it.
    pollfd poller{reportFd_, POLLIN, 0};
    if (reportFd_ >= 0 && ::poll(&poller, 1, 50) > 0) {
      char chunk[4096];
      ssize_t n = ::read(reportFd_, chunk, sizeof chunk);
      // These bytes stay in buffer_, where a later nextLine or the transcript finds them.
      if (n > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
      else if (n == 0) ended_ = true;
    } else if (ended_) {
      ::usleep(20000);
    }
  }
  kill();
  return -1;
}

bool ChildProcess::signal(int signal) { return pid_ > 0 && ::kill(pid_, signal) == 0; }

void ChildProcess::kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

std::string ChildProcess::transcript() const {
  std::string text;
  for (const auto& line : lines_) text += "  " + line + "\n";
  // What no nextLine call has taken: an unfinished last line, or output that wait drained.
  std::string rest = buffer_;
  if (!rest.empty()) text += "  " + rest + "\n";
  if (!ending_.empty()) text += "  " + ending_ + "\n";
  return text.empty() ? "  (the child said nothing)\n" : text;
}

}  // namespace veltrin::endtoend
