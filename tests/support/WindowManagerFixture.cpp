#include "WindowManagerFixture.h"

#include "LoopbackProcess.h"

namespace veltrin::testing {

bool WindowManagerFixture::start(std::string* error, double seconds) {
  const std::string openbox = LoopbackProcess::findProgram("openbox");
  const std::string xprop = LoopbackProcess::findProgram("xprop");
  if (openbox.empty() || xprop.empty()) {
    if (error) *error = "openbox or xprop is not installed (Debian packages openbox, x11-utils; scripts/install-deps installs them)";
    return false;
  }
  // The manager reports nothing itself: a shell beside it says so once the root window names it (a
  // bounded poll; the daemon's deadline ends the whole group otherwise). Sent SIGTERM as the test ends, the
  // shell ends the manager too.
  const std::string script = "'" + openbox + "' --sm-disable & manager=$!; trap 'kill $manager; exit 1' TERM; "
                             "until '" + xprop + "' -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do "
                             "kill -0 $manager 2>/dev/null || exit 1; sleep 0.05; done; "
                             "echo managed >&" + std::string(ReportingDaemon::kDescriptor) + "; wait $manager";
  return !daemon_.start("/bin/sh", "sh", {"-c", script}, seconds, error).empty();
}

}  // namespace veltrin::testing
