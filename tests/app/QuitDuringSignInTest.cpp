// The program quits cleanly while the "Sign In" sheet waits on a slow host: a first start with no account
// opens the sheet, whose request-token exchange goes to a host that accepts and never answers, or to one
// that sends a byte a second. Closing the window, or SIGTERM, then ends the program with status 0, well
// before the exchange's own time-out, and the sanitized build reports nothing: no exchange still running
// reaches what the program's exit takes down.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/shell/OAuth.h"
#include "support/BoundedWait.h"
#include "support/CommandOutput.h"
#include "support/EndWithParent.h"
#include "support/ExecArrays.h"
#include "support/LoopbackProcess.h"
#include "support/ScriptedSocketServer.h"
#include "support/TempHome.h"
#include "support/XvfbFixture.h"

// Last: Xlib's macros (Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>

extern char** environ;

namespace veltrin {
namespace {

using testing::ScriptedSocketServer;

// An exit that waited on the host would take at least the exchange's silence time-out. The plain program
// ends in well under two seconds; the sanitized one then checks its whole heap for leaks, which on a loaded
// machine took up to 17 s.
constexpr double kQuitWithinSeconds = OAuth::kDefaultTimeOutSeconds * 0.8;
// The program's start on a loaded machine, its sanitized build included.
constexpr double kStartSeconds = 120;

// A TLS handshake record announced at 16 KB: the client waits for the rest, which comes a byte a second.
std::string slowHandshake() { return std::string("\x16\x03\x03\x40\x00", 5) + std::string(16384, '\0'); }

// The close message a window manager's close button sends.
bool sendDeleteWindow(unsigned long id) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, id, False, NoEventMask, &event) != 0;
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

enum class Quit { CloseWindow, Terminate };

struct QuitCase {
  const char* label;
  std::vector<ScriptedSocketServer::Step> host;
  Quit quit;
};

class QuitDuringSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin";
    ASSERT_TRUE(std::filesystem::exists(program_)) << program_ << " is not built";
    if (testing::commandOutput("sh -c 'command -v xdotool'").empty())
      GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
    std::string error;
    ASSERT_TRUE(display_.start(&error, 60)) << error;
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the program on the display, its service's secure host at `tlsPort`, in a data home of its own.
  void start(int tlsPort) {
    const std::string dataHome = home_.path() + "/data-" + std::to_string(++runs_);
    std::filesystem::create_directory(dataHome);
    stderrFile_ = dataHome + ".err";
    stdoutFile_ = dataHome + ".out";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      if (name == "VELTRIN_HOME" || name == "VELTRIN_DEMO_SCREEN_NAME" || name == "VELTRIN_DEMO_PASSWORD" ||
          name == "VELTRIN_SERVICE_HOST" || name == "VELTRIN_SERVICE_TLS_HOST" || name == "WAYLAND_DISPLAY")
        continue;
      environment.push_back(text);
    }
    environment.push_back("VELTRIN_HOME=" + dataHome);
    environment.push_back("VELTRIN_SERVICE_HOST=127.0.0.1:9");  // nothing answers there
    environment.push_back("VELTRIN_SERVICE_TLS_HOST=127.0.0.1:" + std::to_string(tlsPort));
    // The pages' report tells when every part that could hold the end is running.
    testing::ExecArrays exec({program_, "--report-pages"}, environment);
    const pid_t parent = ::getpid();
    const int err = ::open(stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int out = ::open(stdoutFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);
    ASSERT_GE(out, 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setpgid(0, 0);
      testing::endWithParent(parent, SIGKILL);
      ::dup2(err, STDERR_FILENO);
      ::dup2(out, STDOUT_FILENO);
      ::execve(exec.argv()[0], exec.argv(), exec.envp());
      ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    ::close(err);
    ::close(out);
  }

  // The program's window, once shown.
  unsigned long window() {
    std::string id;
    testing::waitUntil([&] {
      id = testing::commandOutput("xdotool search --onlyvisible --name '^Veltrin HD$' | head -1");
      return !id.empty();
    }, kStartSeconds);
    return id.empty() ? 0 : std::stoul(id);
  }

  // The exit status once the program has ended, waiting at most `seconds`; -1 while it still runs.
  int endedWithin(double seconds) {
    int status = 0;
    bool ended = testing::waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string program_;
  testing::TempHome home_;
  testing::XvfbFixture display_;
  pid_t pid_ = -1;
  int runs_ = 0;
  std::string stderrFile_, stdoutFile_;
};

TEST_F(QuitDuringSignInTest, TheProgramEndsAtOnceAndCleanlyWhileTheSheetWaitsOnASlowHost) {
  const std::vector<QuitCase> cases = {
      {"closed, host silent", {ScriptedSocketServer::Step::hold()}, Quit::CloseWindow},
      {"closed, host sends a byte a second", {ScriptedSocketServer::Step::trickle(slowHandshake(), 1)}, Quit::CloseWindow},
      {"SIGTERM, host sends a byte a second", {ScriptedSocketServer::Step::trickle(slowHandshake(), 1)}, Quit::Terminate},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedSocketServer host(c.host);
    start(host.port());
    const unsigned long id = window();
    ASSERT_NE(id, 0u) << "the window did not show";
    ASSERT_TRUE(testing::waitUntil([&] {
      return testing::LoopbackProcess::readFile(stdoutFile_).find("web pages ready") != std::string::npos;
    }, kStartSeconds)) << "the program never got fully up";
    // The sheet's exchange is under way: the host holds its connection.
    ASSERT_TRUE(testing::waitUntil([&] { return host.connectionsAccepted() > 0; }, kStartSeconds))
        << "the sign-in never reached the host";
    if (c.quit == Quit::CloseWindow) {
      ASSERT_TRUE(sendDeleteWindow(id));
    } else {
      ASSERT_GT(pid_, 0);
      ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    }
    const auto asked = std::chrono::steady_clock::now();
    const int status = endedWithin(kStartSeconds);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    const std::string err = testing::LoopbackProcess::readFile(stderrFile_);
    EXPECT_EQ(status, 0) << err;
    EXPECT_LE(took, kQuitWithinSeconds) << "the program took " << took << " s to end";
    RecordProperty(std::string(c.label), std::to_string(took));
    for (const char* report : {"Sanitizer", "runtime error"})
      EXPECT_EQ(err.find(report), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace veltrin
