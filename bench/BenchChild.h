#pragma once
// A program a benchmark starts as its child and whose standard output it reads line by line, with bounded
// waits. Once ended it tells how long it ran (fork to exit), its processor time and its peak resident
// memory. In its own process group, stopping it ends the group too: what it started goes with it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veltrin::bench {

class BenchChild {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Group { Shared, Own };

  // `stopSeconds`: how long a stop waits after SIGTERM before it kills.
  explicit BenchChild(Group group = Group::Shared, double stopSeconds = 20)
      : group_(group), stopSeconds_(stopSeconds) {}
  ~BenchChild() { stop(); }
  BenchChild(const BenchChild&) = delete;
  BenchChild& operator=(const BenchChild&) = delete;

  bool start(const std::string& program, const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipeFds[1], STDOUT_FILENO);
      if (group_ == Group::Own) ::setpgid(0, 0);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    return pid_ > 0;
  }

  // The rest of the next line starting with `prefix`; nullopt when the output ends or `seconds` pass.
  std::optional<std::string> waitForLine(const std::string& prefix, double seconds) {
    return waitForLine(prefix, seconds, started_, nullptr);
  }
  // The same, telling in `arrivedMs` when the line arrived, in milliseconds since `from`.
  std::optional<std::string> waitForLine(const std::string& prefix, double seconds, Clock::time_point from,
                                         double* arrivedMs) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        transcript_ += line + "\n";
        if (line.rfind(prefix, 0) == 0) {
          if (arrivedMs) *arrivedMs = millisecondsSince(from);
          return line.substr(prefix.size());
        }
      }
      if (out_ < 0 || Clock::now() >= deadline) return std::nullopt;
      pollfd poller{out_, POLLIN, 0};
      if (::poll(&poller, 1, 50) <= 0) continue;
      char chunk[4096];
      ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      ::close(out_);
      out_ = -1;
    }
  }

  // Waits for the child to end by itself (at most `seconds`): whether it ended with status 0.
  bool finish(double seconds) {
    while (waitForLine("\x01", seconds)) {
    }
    return reap(seconds);
  }

  // Asks the child to end (SIGTERM) and reaps it.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    reap(stopSeconds_);
  }

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  double wallMs() const { return wallMs_; }
  double peakMiB() const { return peakKiB_ / 1024.0; }
  // Processor time of all its threads: steadier than wall time on a busy machine.
  double cpuMs() const { return cpuMs_; }
  const std::string& transcript() const { return transcript_; }

  static double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

 private:
  // Waits at most `seconds` for the child's end, then kills it; whether it ended by itself with status 0.
  bool reap(double seconds) {
    if (pid_ <= 0) return false;
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    while ((ended = ::wait4(pid_, &status, WNOHANG, &usage)) == 0 && Clock::now() < deadline) {
      pollfd none{-1, 0, 0};
      ::poll(&none, 0, 5);
    }
    if (ended == 0) {
      ::kill(group_ == Group::Own ? -pid_ : pid_, SIGKILL);
      ended = ::wait4(pid_, &status, 0, &usage);
    }
    // What the group's leader left running goes too.
    if (group_ == Group::Own) ::kill(-pid_, SIGKILL);
    wallMs_ = millisecondsSince(started_);
    peakKiB_ = double(usage.ru_maxrss);
    cpuMs_ = (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) / 1000;
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  Group group_;
  double stopSeconds_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::string transcript_;
  Clock::time_point started_;
  double wallMs_ = 0;
  double peakKiB_ = 0;
  double cpuMs_ = 0;
};

}  // namespace veltrin::bench
