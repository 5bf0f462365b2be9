#pragma once
// The GTK 4 window that shows the key window: 1024 × 768 points (768 × 1024 upright) scaled to the
// window. GLib's main context and the run loop share the main thread: GTK's handlers only post work to
// the run loop, which does everything else. Ctrl+R, or resizing the window across the square, turns
// the device; the window then takes the screen's shape as large as fits the desktop's work area, and a
// maximised one keeps its orientation. Minimising sends the application to the background, restoring
// brings it back and active; closing asks the application first (which may ask about unsaved work) and
// ends it once allowed; SIGINT, SIGTERM or losing the display end it (background, terminate) with status 0.
#include <memory>

#include "platform/display/DisplayOptions.h"
#include "platform/display/DrawingKit.h"

namespace platform::ui {
class Application;
}

namespace veltrin::testing {
class WindowHostProbe;
}

namespace platform::display {

class WindowHost {
 public:
  // Whether GTK can open the display (false without one).
  static bool displayAvailable();
  // GTK's start and the theme its first window reads (together a good part of the time before the first
  // frame), ahead of the window; nothing without a display. The window later finds both done.
  static void startToolkitAhead();

  WindowHost(ui::Application& application, const DisplayOptions& options);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Shows the window and runs until the program ends; returns the exit status.
  int run();
  // Asks the loop to end as SIGTERM does, without asking anything (any thread, signal handlers included).
  static void requestQuit();

  struct Impl;

 private:
  friend class ::veltrin::testing::WindowHostProbe;  // the tests' reader of the inside (tests/support)
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::display
