#pragma once
// The GTK 4 window that shows the key window: 1024 × 768 points (768 × 1024 upright) scaled to the
// window. GLib's main context and the run loop share the main thread: GTK's handlers only post work to
// the run loop, which does everything else. Ctrl+R, or resizing the window across the square, turns
// the device. Minimising sends the application to the background, restoring brings it back and active;
// closing, SIGINT, SIGTERM or losing the display end it (background, terminate) with status 0.
#include <memory>

#include "platform/display/DisplayOptions.h"
#include "platform/display/DrawingKit.h"

namespace platform::ui {
class Application;
}

namespace platform::display {

class WindowHost {
 public:
  // Whether GTK can open the display (false without one).
  static bool displayAvailable();
  // The window draws every frame with Cairo: unless GSK_RENDERER names another renderer, GTK is told to
  // render with Cairo and GDK not to set up OpenGL, whose start (a GL driver, without a GPU a software
  // rasteriser) is a good share of the program's. It changes the environment, so the program calls it
  // first, before any other thread runs; GTK's start, which asks for it anyway, puts GDK_DEBUG back.
  static void preferCairoRendering();

  WindowHost(ui::Application& application, const DisplayOptions& options);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Shows the window and runs until the program ends; returns the exit status.
  int run();
  // Asks the loop to end as a close would (any thread, signal handlers included).
  static void requestQuit();
  // Where a screen point shows in the X window's own coordinates (main thread, while running; tests
  // aim real pointer events with it). False before the window shows.
  bool windowPointFor(Point screen, Point* inWindow) const;
  // Asks for a frame of the screen as it stands, with the pages placed around the views drawn over them,
  // as after a turn of the run loop (main thread): for tests that look at the window while the loop waits.
  void showScreenAsItStands();
  // How many pointer presses the window has handed on so far, and how many of them reached the screens
  // (not dropped while the application ignores input, as during an animation); main thread. Tests tell a
  // click the program dropped from one it is only slow to act on.
  unsigned long pressesHandled() const;
  unsigned long pressesTaken() const;
  // How many of the taken presses only closed the popovers and action sheets on screen, as a tap outside
  // them does, and reached nothing under them: a click on a tab while a popover is up closes the popover
  // and selects the tab only when clicked again.
  unsigned long pressesAnsweringOverlays() const;
  // How many presses waited for keys a web page still owed before they went on (main thread).
  unsigned long pressesHeldForPages() const;
  // Whether a press is still held (its release not yet handled): until then a click may still act.
  bool touchUnderWay() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::display
