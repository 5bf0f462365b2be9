#include "ScenarioChild.h"

#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "app/ShellProgram.h"
#include "app/WindowOutline.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin::endtoend {

using platform::foundation::RunLoop;

namespace {

constexpr const char* kScenarioFlag = "--scenario";

extern "C" void onTerminate(int) { ShellProgram::requestTermination(); }

int crashReportFd = STDOUT_FILENO;

// A child that crashes says so on its report line and on standard error, with the calls it was in, before
// it dies of the signal as it would have: a parent that only saw the pipe close could say nothing of why.
extern "C" void onCrash(int signal) {
  char line[64] = "crashed: signal ";
  std::size_t length = std::strlen(line);
  if (signal >= 10) line[length++] = static_cast<char>('0' + signal / 10);
  line[length++] = static_cast<char>('0' + signal % 10);
  line[length++] = '\n';
  for (int fd : {crashReportFd, static_cast<int>(STDERR_FILENO)}) {
    [[maybe_unused]] ssize_t written = ::write(fd, line, length);
  }
  void* calls[64];
  ::backtrace_symbols_fd(calls, ::backtrace(calls, 64), STDERR_FILENO);
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

std::map<std::string, ScenarioChild::Body>& ScenarioChild::bodies() {
  static std::map<std::string, Body> all;
  return all;
}

void ScenarioChild::add(const std::string& name, Body body) { bodies()[name] = std::move(body); }

bool ScenarioChild::isChildRun(int argc, char** argv) { return argc >= 3 && std::string(argv[1]) == kScenarioFlag; }

int ScenarioChild::runChild(int argc, char** argv) {
  (void)argc;
  RunLoop::makeMainThread();
  std::signal(SIGTERM, onTerminate);
  ScenarioChild child;
  const char* fd = std::getenv("VELTRIN_E2E_REPORT_FD");
  child.reportFd_ = fd ? std::atoi(fd) : STDOUT_FILENO;
  crashReportFd = child.reportFd_;
  // Loaded before any crash: backtrace() loads its unwinder on first use, which a signal handler must not.
  void* warmUp[1];
  ::backtrace(warmUp, 1);
  // A broken pipe ends a program silently too, until the transport's first use ignores it.
  for (int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGPIPE}) std::signal(fatal, onCrash);
  auto found = bodies().find(argv[2]);
  if (found == bodies().end()) {
    child.report("failed: no scenario named " + std::string(argv[2]));
    return 2;
  }
  // Integer settings the parent asks for ("tweetsToLoad=50,refreshMode=5"), stored before the launch
  // reads them.
  if (const char* wanted = std::getenv("VELTRIN_E2E_SETTINGS")) {
    auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
    std::istringstream items(wanted);
    for (std::string item; std::getline(items, item, ',');) {
      auto equals = item.find('=');
      if (equals != std::string::npos) defaults.setInteger(std::stoll(item.substr(equals + 1)), item.substr(0, equals));
    }
    defaults.synchronize();
  }
  ShellProgram::Settings settings = ShellProgram::Settings::fromEnvironment();
  settings.timeoutSeconds = 120;
  // A child that shows a window holds its data home as a windowed program does (later starts hand over).
  if (std::getenv("VELTRIN_E2E_WINDOWED")) settings.display.headless = false;
  settings.display.display.portrait = startsUpright();
  settings.afterLaunch = [&child, &found](std::ostream&, std::ostream&) {
    child.report("launched");
    return found->second(child);
  };
  std::ostringstream out;
  int status = ShellProgram(std::move(settings)).run(out, std::cerr);
  // Reported after the terminate path has run (the program's objects are gone by now).
  child.report("exit " + std::to_string(status));
  return status;
}

bool ScenarioChild::startsUpright() { return std::getenv("VELTRIN_E2E_PORTRAIT") != nullptr; }

void ScenarioChild::report(const std::string& line) {
  std::string text = line;
  for (char& c : text)
    if (c == '\n') c = ' ';
  text += '\n';
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(reportFd_, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

bool ScenarioChild::awaitCommand(const std::string& command, double seconds) {
  RunLoop& loop = RunLoop::main();
  ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  auto source = loop.addSource(STDIN_FILENO, POLLIN, [this](short) {
    char buffer[256];
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0) commands_.append(buffer, static_cast<std::size_t>(n));
  });
  bool found = false;
  loop.runUntil(
      [&] {
        for (auto end = commands_.find('\n'); !found && end != std::string::npos; end = commands_.find('\n')) {
          found = commands_.substr(0, end) == command;
          commands_.erase(0, end + 1);
        }
        return found;
      },
      seconds);
  loop.removeSource(source);
  return found;
}

bool ScenarioChild::runUntil(const std::function<bool()>& done, double seconds) {
  return RunLoop::main().runUntil(done, seconds);
}

VeltrinHDAppDelegate& ScenarioChild::delegate() { return *VeltrinHDAppDelegate::getDelegate(); }

TimeLineView& ScenarioChild::home() { return dynamic_cast<TimeLineView&>(*delegate().tabScreen(0)); }

bool ScenarioChild::awaitHomeIdle(double seconds) {
  return runUntil([this] { return !home().twitterClient; }, seconds);
}

std::string ScenarioChild::homeRows() {
  std::string rows;
  for (const auto& status : delegate().statuses()) {
    if (!rows.empty()) rows += ',';
    rows += (status->isFave() == -1 ? "gap:" : "") + std::to_string(status->ID());
  }
  return rows;
}

std::string ScenarioChild::noticeText() {
  std::istringstream outline(WindowOutline::describe(delegate()));
  for (std::string line; std::getline(outline, line);)
    if (line.rfind("Notice: ", 0) == 0) return line == "Notice: none" ? "" : line.substr(8);
  return {};
}

}  // namespace veltrin::endtoend
