#include "XvfbFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "LoopbackProcess.h"

namespace veltrin::testing {

XvfbFixture::~XvfbFixture() { stop(); }

bool XvfbFixture::start(std::string* error, double seconds) {
  std::string program = LoopbackProcess::findProgram("Xvfb");
  if (program.empty()) {
    if (error) *error = "Xvfb is not installed (Debian package xvfb; scripts/install-deps installs it)";
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = "pipe failed";
    return false;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    if (error) *error = "fork failed";
    return false;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    int fd = ::dup(fds[1]);  // without close-on-exec, for the server to write its display number to
    std::string fdText = std::to_string(fd);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program.c_str(), "Xvfb", "-displayfd", fdText.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1100x24",
            "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  pid_ = pid;
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (::poll(&p, 1, std::max(1, left)) <= 0) continue;
    char buffer[32];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, std::size_t(n));
    if (number.find('\n') != std::string::npos) break;
  }
  ::close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty()) {
    stop();
    if (error) *error = "Xvfb did not report a display within the time allowed";
    return false;
  }
  display_ = ":" + number;
  if (const char* previous = std::getenv("DISPLAY")) {
    previousDisplay_ = previous;
    hadDisplay_ = true;
  }
  ::setenv("DISPLAY", display_.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("GDK_BACKEND", "x11", 1);
  ::setenv("GSK_RENDERER", "cairo", 1);
  ::setenv("GTK_A11Y", "none", 1);
  ::setenv("NO_AT_BRIDGE", "1", 1);
  folder_ = LoopbackProcess::makeTemporaryFolder("veltrin-xdg");
  for (const char* name : {"config", "cache", "data", "runtime"}) std::filesystem::create_directories(folder_ + "/" + name);
  std::filesystem::permissions(folder_ + "/runtime", std::filesystem::perms::owner_all);
  ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
  return true;
}

void XvfbFixture::stop() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::poll(nullptr, 0, 10);  // the server exits within moments of SIGTERM
    }
    pid_ = -1;
  }
  if (!display_.empty()) {
    if (hadDisplay_) ::setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else ::unsetenv("DISPLAY");
    display_.clear();
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

}  // namespace veltrin::testing
