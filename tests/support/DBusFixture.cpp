#include "DBusFixture.h"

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

namespace {

const char* variableFor(DBusFixture::Bus bus) {
  return bus == DBusFixture::Bus::Session ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS";
}

// A bus on a socket in `folder` that anyone in this test may use and own names on.
std::string configuration(const std::string& folder, DBusFixture::Bus bus) {
  return std::string("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>\n  <type>") +
         (bus == DBusFixture::Bus::Session ? "session" : "system") + "</type>\n  <listen>unix:dir=" + folder +
         "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
}

}  // namespace

DBusFixture::~DBusFixture() { stop(); }

bool DBusFixture::start(std::string* error, double seconds) {
  std::string program = LoopbackProcess::findProgram("dbus-daemon");
  if (program.empty()) {
    if (error) *error = "dbus-daemon is not installed (Debian package dbus-daemon; scripts/install-deps installs it)";
    return false;
  }
  folder_ = LoopbackProcess::makeTemporaryFolder("veltrin-dbus");
  std::string config = folder_ + "/bus.conf";
  if (folder_.empty() || !LoopbackProcess::writeFile(config, configuration(folder_, bus_))) {
    if (error) *error = "cannot write the bus configuration";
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
    int fd = ::dup(fds[1]);  // without close-on-exec, for the daemon to write its address to
    std::string printAddress = "--print-address=" + std::to_string(fd);
    std::string configFile = "--config-file=" + config;
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program.c_str(), "dbus-daemon", configFile.c_str(), "--nofork", printAddress.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  pid_ = pid;
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (::poll(&p, 1, std::max(1, left)) <= 0) continue;
    char buffer[256];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, std::size_t(n));
    if (line.find('\n') != std::string::npos) break;
  }
  ::close(fds[0]);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.empty()) {
    stop();
    if (error) *error = "dbus-daemon did not report an address within the time allowed";
    return false;
  }
  address_ = line;
  const char* variable = variableFor(bus_);
  if (const char* previous = std::getenv(variable)) {
    hadPrevious_ = true;
    previous_ = previous;
  }
  ::setenv(variable, address_.c_str(), 1);
  return true;
}

void DBusFixture::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::poll(nullptr, 0, 10);  // the daemon exits within moments of SIGTERM
    }
    pid_ = -1;
  }
  if (!address_.empty()) {
    const char* variable = variableFor(bus_);
    if (hadPrevious_) ::setenv(variable, previous_.c_str(), 1);
    else ::unsetenv(variable);
    address_.clear();
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

}  // namespace veltrin::testing
