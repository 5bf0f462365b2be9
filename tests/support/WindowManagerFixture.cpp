#include "WindowManagerFixture.h"

#include "LoopbackProcess.h"

namespace veltrin::testing {

bool WindowManagerFixture::start(std::string* error, double seconds) {
  const std::string openbox = LoopbackProcess::findProgram("openbox");
  const std::string xprop = LoopbackProcess::findProgram("xprop");
  const std::string xmessage = LoopbackProcess::findProgram("xmessage");
  if (openbox.empty() || xprop.empty() || xmessage.empty()) {
    if (error) *error = "openbox, xprop or xmessage is not installed (Debian packages openbox, x11-utils; scripts/install-deps installs them)";
    return false;
  }
  // The manager reports nothing itself: a shell beside it says so once it manages a window. It names itself
  // on the root window before it takes windows, and a window mapped in between is never shown, so a probe
  // window is mapped (again, while none is taken) until the manager marks one as managed (WM_STATE), and is
  // gone before the report. Every wait is a bounded poll; the daemon's deadline ends the whole group
  // otherwise. Sent SIGTERM as the test ends, the shell ends the manager too.
  const std::string probe = "veltrin-manager-probe-$$";
  const std::string script =
      "'" + openbox + "' --sm-disable & manager=$!; probe=; trap 'kill $manager $probe 2>/dev/null; exit 1' TERM; "
      "until '" + xprop + "' -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do "
      "kill -0 $manager 2>/dev/null || exit 1; sleep 0.05; done; "
      "managed=no; while [ $managed = no ]; do "
      "'" + xmessage + "' -title " + probe + " -timeout 10 probe >/dev/null 2>&1 & probe=$!; "
      "tries=0; while [ $tries -lt 60 ]; do "
      "if '" + xprop + "' -name " + probe + " WM_STATE 2>/dev/null | grep -q 'window state'; then managed=yes; break; fi; "
      "kill -0 $manager 2>/dev/null || exit 1; tries=$((tries + 1)); sleep 0.05; done; "
      "kill $probe 2>/dev/null; wait $probe 2>/dev/null; probe=; done; "
      "echo managed >&" + std::string(ReportingDaemon::kDescriptor) + "; wait $manager";
  return !daemon_.start("/bin/sh", "sh", {"-c", script}, seconds, error).empty();
}

}  // namespace veltrin::testing
