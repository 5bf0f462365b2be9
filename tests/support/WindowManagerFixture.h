#pragma once
// A window manager on the private X server (DISPLAY): openbox with its stock settings, as a desktop frames
// a window, with a title bar, a work area and maximising. Started once it manages windows (a probe window
// shown and gone); stopping ends it with its process group.
#include <string>

#include "ReportingDaemon.h"

namespace veltrin::testing {

class WindowManagerFixture {
 public:
  // False (with `error`) when openbox is missing or does not manage the screen within `seconds`.
  bool start(std::string* error, double seconds = 30);
  void stop() { daemon_.stop(); }

 private:
  ReportingDaemon daemon_;
};

}  // namespace veltrin::testing
