/*
 * Runs the built program as a child process and measures how it ends. A caller starts it, waits
 * for its window, asks it to quit and then collects the ending; that order matters, because the
 * quit request sets the clock that the ending's times count from. The child's stdout and stderr go
 * to files beside its data home, and these are read again and again for the lines that mark its
 * progress. The child's process id is the shared state: it stays set until the child has been
 * reaped, so the destructor kills whatever is left.
 */
#include "QuittingProgram.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/BoundedWait.h"
#include "support/CommandOutput.h"
#include "support/EndWithParent.h"
#include "support/ExecArrays.h"
#include "support/LoopbackProcess.h"
#include "support/XvfbFixture.h"

// Last: Xlib's macros (Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>

extern char** environ;

namespace veltrin::testing {
namespace {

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
  // A nonzero result means only that the event was sent, not that the program acted on it.
  const bool sent = XSendEvent(display, id, False, NoEventMask, &event) != 0;
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The negative id kills the child's whole process group, so helpers it left in that group go too.
// After a collected ending the id is -1 and nothing is signalled.
QuittingProgram::~QuittingProgram() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void QuittingProgram::start(const std::string& dataHome, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment) {
  const std::string program = std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin";
  errFile_ = dataHome + ".err";
  outFile_ = dataHome + ".out";
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // Inherited values are dropped before the test's own are appended, since a lookup in an
    // environment that holds a name twice may find the old one.
    if (name == "VELTRIN_HOME" || name == "VELTRIN_DEMO_SCREEN_NAME" || name == "VELTRIN_DEMO_PASSWORD" ||
        name == "VELTRIN_SERVICE_HOST" || name == "VELTRIN_SERVICE_TLS_HOST" || name == "WAYLAND_DISPLAY")
      continue;
    entries.push_back(text);
  }
  entries.push_back("VELTRIN_HOME=" + dataHome);
  entries.insert(entries.end(), environment.begin(), environment.end());
  // The pages' report tells when every part that could hold the end is running, and the exit when the
  // program's threads have ended.
  std::vector<std::string> argv = {program, "--report-pages"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ExecArrays exec(argv, entries);
  // Read before the fork, because getpid in the child would return the child's own id.
  const pid_t parent = ::getpid();
  // The originals close at exec, while the copies dup2 makes on stdout and stderr stay open.
  const int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int out = ::open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(err, 0);
  ASSERT_GE(out, 0);
  pid_ = ::fork();
  ASSERT_GE(pid_, 0);
  // Parent and child both set the group, so it exists whichever of them runs first.
  if (pid_ == 0) {
    ::setpgid(0, 0);
    endWithParent(parent, SIGKILL);
    ::dup2(err, STDERR_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::execve(exec.argv()[0], exec.argv(), exec.envp());
    ::_exit(127);
  }
  ::setpgid(pid_, pid_);
  ::close(err);
  ::close(out);
}

// Returns 0 if either wait runs out. Each wait has the full start bound, so the call can last
// about twice that.
unsigned long QuittingProgram::windowWhenUp() {
  std::string id;
  waitUntil([&] {
    id = commandOutput("xdotool search --onlyvisible --name '^Veltrin HD$' | head -1");
    return !id.empty();
  }, kStartSeconds);
  if (id.empty()) return 0;
  if (!waitUntil([&] { return out().find("web pages ready") != std::string::npos; }, kStartSeconds)) return 0;
  return std::stoul(id);
}

std::string QuittingProgram::out() const { return LoopbackProcess::readFile(outFile_); }

// The clock is read before the request is sent, so delivery counts towards the time. SIGTERM goes
// to the program alone, not to its group.
bool QuittingProgram::quit(Quit how, unsigned long window) {
  asked_ = std::chrono::steady_clock::now();
  if (how == Quit::CloseWindow) return sendDeleteWindow(window);
  return pid_ > 0 && ::kill(pid_, SIGTERM) == 0;
}

// On a timeout the process id is kept and the child is left for the destructor to kill. A death by
// signal is reported shell-style: SIGKILL, 9, gives 128 + 9 = 137.
QuittingProgram::Ending QuittingProgram::ending(double seconds) {
  Ending ending;
  int status = 0;
  const bool ended = waitUntil([&] {
    if (ending.threadsEndedAfter < 0 && out().find("threads ended") != std::string::npos)
      ending.threadsEndedAfter = secondsSince(asked_);
    return ::waitpid(pid_, &status, WNOHANG) == pid_;
  }, seconds);
  ending.took = secondsSince(asked_);
  if (ended) {
    pid_ = -1;
    ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The line may have been written between the last look at the output and the reaping, so the
    // output is read once more.
    if (ending.threadsEndedAfter < 0 && out().find("threads ended") != std::string::npos)
      ending.threadsEndedAfter = ending.took;
  }
  ending.err = LoopbackProcess::readFile(errFile_);
  return ending;
}

void startDisplayForProgram(XvfbFixture& display) {
  ASSERT_TRUE(std::filesystem::exists(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin"))
      << "the program is not built";
  if (commandOutput("sh -c 'command -v xdotool'").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
  std::string error;
  ASSERT_TRUE(display.start(&error, 60)) << error;
}

void expectPromptCleanEnd(const QuittingProgram::Ending& ending, const std::string& label) {
  EXPECT_EQ(ending.status, 0) << ending.err;
  // An exit that went on without its threads says so; one that never waited says nothing.
  EXPECT_EQ(ending.err.find("threads still ran"), std::string::npos) << ending.err;
  EXPECT_GE(ending.threadsEndedAfter, 0) << "the program never said its threads had ended";
  for (const char* report : {"Sanitizer", "runtime error"})
    EXPECT_EQ(ending.err.find(report), std::string::npos) << ending.err;
#ifdef VELTRIN_SANITIZED_PROGRAM
  // The leak check over the whole heap follows the program's own exit: recorded, not held to the promise.
  EXPECT_LE(ending.threadsEndedAfter, QuittingProgram::kQuitSeconds) << "the program took " << ending.threadsEndedAfter << " s";
  ::testing::Test::RecordProperty(label + " sanitizers' exit", std::to_string(ending.took - ending.threadsEndedAfter));
#else
  EXPECT_LE(ending.took, QuittingProgram::kQuitSeconds) << "the program took " << ending.took << " s to end";
#endif
  ::testing::Test::RecordProperty(label, std::to_string(ending.took));
}

}  // namespace veltrin::testing
