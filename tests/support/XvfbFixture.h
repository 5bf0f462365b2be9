#pragma once
// A private X server for one test program: Xvfb started with -displayfd (so parallel tests never share a
// display number) and -nolisten tcp, DISPLAY pointed at it, and the environment GTK needs to start fast
// and the same way every time (Cairo rendering, no accessibility bus, temporary XDG folders). Stopping
// kills the server; tests can stop it early to see a program lose its display.
#include <string>

#include "ReportingDaemon.h"

namespace veltrin::testing {

class XvfbFixture {
 public:
  XvfbFixture() = default;
  ~XvfbFixture();
  XvfbFixture(const XvfbFixture&) = delete;
  XvfbFixture& operator=(const XvfbFixture&) = delete;

  // False (with `error`) when Xvfb is missing or does not come up within `seconds`. `screen`: the
  // screen's size and depth, as Xvfb takes it.
  bool start(std::string* error, double seconds = 10, const std::string& screen = "1280x1100x24");
  void stop();
  bool running() const { return daemon_.running(); }
  pid_t serverPid() const { return daemon_.pid(); }  // -1 when not running
  const std::string& display() const { return display_; }  // ":12"
  const std::string& folder() const { return folder_; }     // the temporary XDG home

 private:
  ReportingDaemon daemon_;
  std::string display_;
  std::string folder_;
  std::string previousDisplay_;
  bool hadDisplay_ = false;
};

}  // namespace veltrin::testing
