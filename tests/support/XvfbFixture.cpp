/*
 * Starts Xvfb through the reporting daemon, then points this process's environment at it and at a
 * fresh XDG home. GTK reads these variables as it initialises, so start() has to come before that.
 * stop() ends the server, puts DISPLAY back and removes the folder.
 */
#include "XvfbFixture.h"

#include <cstdlib>
#include <filesystem>

#include "LoopbackProcess.h"

namespace veltrin::testing {

XvfbFixture::~XvfbFixture() { stop(); }

bool XvfbFixture::start(std::string* error, double seconds, const std::string& screen) {
  std::string program = LoopbackProcess::findProgram("Xvfb");
  if (program.empty()) {
    if (error) *error = "Xvfb is not installed (Debian package xvfb; scripts/install-deps installs it)";
    return false;
  }
  // With -displayfd the server picks a free display number and writes it to that descriptor, which
  // the daemon hands back: "12" becomes ":12". -noreset keeps the server from resetting when its
  // last client disconnects, as happens between tests.
  std::string number = daemon_.start(program, "Xvfb",
                                     {"-displayfd", ReportingDaemon::kDescriptor, "-nolisten", "tcp", "-screen", "0",
                                      screen, "-noreset"},
                                     seconds, error);
  // display_ and folder_ are still empty on a first start, so this stop() leaves the environment
  // alone.
  if (number.empty()) {
    stop();
    return false;
  }
  display_ = ":" + number;
  // Kept for stop(). The flag tells an unset DISPLAY, to be unset again, from one set to an empty
  // string.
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
  // The XDG rules want the runtime folder open to its owner only (0700).
  std::filesystem::permissions(folder_ + "/runtime", std::filesystem::perms::owner_all);
  ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
  return true;
}

// Can run more than once: clearing display_ and folder_ makes the destructor skip those steps
// after an early stop. The server ends before its folder is removed.
void XvfbFixture::stop() {
  daemon_.stop();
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
