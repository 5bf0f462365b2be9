/*
 * Runs a child server from port choice to shutdown: ports are picked by binding and closing
 * sockets, the program is forked and executed, and the kernel's socket tables are polled until the
 * child holds its listeners. startOnFreePorts joins these steps and repeats them on fresh ports; a
 * caller of launch may follow it with waitForPort instead. The shared state is pid_, positive from
 * a successful fork until the child has been reaped and -1 otherwise, so stop() can be called at
 * any point. The output file feeds the failure messages.
 */
#include "support/LoopbackProcess.h"

#include "support/EndWithParent.h"
#include "support/ExecArrays.h"
#include "support/ListenerHolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace veltrin::testing {

LoopbackProcess::~LoopbackProcess() { stop(); }

bool LoopbackProcess::startOnFreePorts(const std::string& program, int portCount, const Preparation& prepare,
                                       double seconds, const std::string& outputFile, std::string* error) {
  constexpr int kTries = 4;
  // Ports lost on tries 1 to 3 lead to another round, and a loss on try 4 returns false. `error`
  // may keep the reason of a lost try even when a later one succeeds, so callers must go by the
  // result.
  for (int attempt = 1;; ++attempt) {
    std::vector<int> ports;
    for (int i = 0; i < portCount; ++i) ports.push_back(freePort());
    if (!launch(program, prepare(ports), outputFile, error)) return false;
    Listening listening = awaitListening(ports, seconds, error);
    if (listening == Listening::kYes) return true;
    // A lost port can leave the child running, and the next launch overwrites pid_, so the child
    // is ended first. When it has already exited, pid_ is -1 and this does nothing.
    stop();
    // A timeout is not retried, as it has already used up the whole of `seconds`.
    if (listening == Listening::kFailed || attempt == kTries) return false;
  }
}

bool LoopbackProcess::launch(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& outputFile, std::string* error) {
  program_ = program;
  outputFile_ = outputFile;
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  // Made before the fork: a child of a threaded process that allocates can wait for ever on a lock
  // another thread held at the fork.
  const ExecArrays arrays(std::move(strings));
  // Read before the fork, because getpid() in the child would name the child.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // A group of its own: whatever the server starts in turn is stopped with it.
    ::setpgid(0, 0);
    endWithParent(parent, SIGTERM);
    // Truncating means a failure message quotes this try's output, not an earlier one's. If the
    // file cannot be opened, the child keeps the output streams it inherited.
    int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    // Reads from standard input meet end of file instead of taking the test runner's input.
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::execv(program.c_str(), arrays.argv());
    ::_exit(127);
  }
  // Only the parent gets here. A failed exec is not seen at this point: the child exits with 127,
  // launch returns true, and awaitListening later notices the exit.
  if (pid_ < 0) {
    if (error) *error = "cannot start " + program;
    return false;
  }
  return true;
}

bool LoopbackProcess::waitForPort(int port, double seconds, std::string* error) {
  return awaitListening({port}, seconds, error) == Listening::kYes;
}

LoopbackProcess::Listening LoopbackProcess::awaitListening(const std::vector<int>& ports, double seconds,
                                                           std::string* error) {
  // The steady clock keeps the limit unaffected by changes to the system time. With `seconds` at
  // zero the loop never runs and the result is kFailed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // Starts afresh on each pass, so all ports must be held by the child within one pass; one
    // found earlier does not count on its own.
    bool all = true;
    for (int port : ports) {
      ListenerHolder holder = holderOfLoopbackPort(port, pid_);
      if (holder == ListenerHolder::kAnother) {
        if (error) *error = "another process listens on port " + std::to_string(port) + ", meant for " + program_;
        return Listening::kPortLost;
      }
      all = all && holder == ListenerHolder::kTheProcess;
    }
    if (all) return Listening::kYes;
    // waitpid with WNOHANG gives 0 while the child runs and its pid once it has ended, which also
    // reaps it. pid_ must then be cleared, since the kernel may reuse the number and stop() would
    // signal a stranger.
    if (pid_ <= 0 || ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      if (error) *error = program_ + " exited at start; its output: " + readFile(outputFile_);
      // Most often its port was taken before it could bind it.
      return Listening::kPortLost;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (error) {
    std::string list;
    for (int port : ports) list += (list.empty() ? "" : ", ") + std::to_string(port);
    *error = program_ + " did not listen on port " + list + "; its output: " + readFile(outputFile_);
  }
  return Listening::kFailed;
}

// The negative pid addresses the group the child made with setpgid; the second kill reaches the
// child even if it has not made that group yet.
void LoopbackProcess::stop() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  ::kill(pid_, SIGTERM);
  // 250 checks 20 ms apart allow about five seconds for an orderly end before SIGKILL.
  for (int i = 0; i < 250; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int LoopbackProcess::freePort() {
  // The kernel may hand the same unused port to two quick asks in a row (say a fixture's plain and TLS
  // ports); a port is given out once per process so one configuration never names it twice.
  static std::mutex guard;
  static std::set<int> handedOut;
  std::lock_guard<std::mutex> lock(guard);
  for (;;) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so sin_port is 0 and bind lets the kernel choose a port; getsockname then reads the
    // choice back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    int port = ntohs(addr.sin_port);
    // insert reports false for a port given out before, and the loop asks again.
    if (handedOut.insert(port).second) return port;
  }
}

std::string LoopbackProcess::findProgram(const std::string& path) {
  if (::access(path.c_str(), X_OK) == 0) return path;
  // With "/usr/sbin/nginx" absent, for example, "nginx" is tried in the PATH folders in order.
  std::string name = std::filesystem::path(path).filename().string();
  const char* env = std::getenv("PATH");
  std::stringstream dirs(env ? env : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = dir + "/" + name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string LoopbackProcess::makeTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so `pattern` becomes the folder's real path. It creates the
  // folder for its owner alone, hence the chmod after it.
  if (!::mkdtemp(pattern.data())) return {};
  ::chmod(pattern.c_str(), 0755);
  return pattern;
}

bool LoopbackProcess::writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return static_cast<bool>(out);
}

// A file that cannot be opened gives "", the same as an empty one.
std::string LoopbackProcess::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace veltrin::testing
