#pragma once
// What tests read of a running window host, which the program itself never asks, from the host's inside
// (WindowHostImpl.h): where a screen point shows in the X window, the counts of pointer presses and close
// requests, whether a press is still held, the frames shown, and a frame of the screen as it stands. Main
// thread, while the host runs.
#include <memory>

#include "platform/display/DrawingKit.h"

namespace platform::display {
class WindowHost;
}

namespace veltrin::testing {

class WindowHostProbe {
 public:
  // A frame the window has shown: the how-manieth since the probe first looked, and the size of the
  // window it was drawn for (0 by 0 before the first).
  struct ShownFrame {
    unsigned long serial = 0;
    int width = 0, height = 0;
  };

  using Point = platform::display::Point;

  explicit WindowHostProbe(platform::display::WindowHost& host) : host_(host) {}
  ~WindowHostProbe();
  WindowHostProbe(const WindowHostProbe&) = delete;
  WindowHostProbe& operator=(const WindowHostProbe&) = delete;

  // Where a screen point shows in the X window's own coordinates (tests aim real pointer events with it).
  // False before the window shows.
  bool windowPointFor(Point screen, Point* inWindow) const;
  // Asks for a frame of the screen as it stands, with the pages placed around the views drawn over them,
  // as after a turn of the run loop: for tests that look at the window while the loop waits.
  void showScreenAsItStands();
  // How many pointer presses the window has handed on so far, and how many of them reached the screens
  // (not dropped while the application ignores input, as during an animation). Tests tell a click the
  // program dropped from one it is only slow to act on.
  unsigned long pressesHandled() const;
  unsigned long pressesTaken() const;
  // How many of the taken presses only closed the popovers and action sheets on screen, as a tap outside
  // them does, and reached nothing under them: a click on a tab while a popover is up closes the popover
  // and selects the tab only when clicked again.
  unsigned long pressesAnsweringOverlays() const;
  // How many presses waited for keys a web page still owed before they went on.
  unsigned long pressesHeldForPages() const;
  // Whether input the person made still waits (behind a click on a page, a move of the keyboard, a page
  // not shown yet).
  bool inputHeld() const;
  // Counts from now on the close requests from the desktop the application has been asked about (and has
  // answered, or holds while it asks the person).
  void countCloseRequests();
  unsigned long closeRequestsHandled() const;
  // Whether a turn's size or place is still on its way to the X window (the window manager not yet seen to
  // carry it out).
  bool turnUnderWay() const;
  // What Ctrl+R does in the window, on the main thread: two calls in one go ask for two turns before the
  // window has been asked anything on its own.
  void turnAsByKey();
  // Whether a press is still held (its release not yet handled): until then a click may still act.
  bool touchUnderWay() const;
  // How many releases have set a list or other scroll view gliding so far.
  unsigned long glidesStarted() const;
  // How close in time and place two presses of the first button join into a double click, for the web pages
  // (the toolkit's settings) or for the window's own views (its double tap), whichever reaches further: in
  // seconds, and in pixels of the X window.
  struct DoubleClickReach {
    double seconds = 0, distance = 0;
  };
  DoubleClickReach doubleClickReach() const;
  // The last frame the window has painted, counted from the first call on (which starts the count).
  ShownFrame lastShownFrame();
  // Waits until the X server has handled everything the window sent it, the frames painted so far with it:
  // another connection reading the screen then sees them.
  void syncWithServer();

 private:
  struct FrameCount;
  struct CloseCount;
  platform::display::WindowHost& host_;
  std::shared_ptr<FrameCount> frames_;
  std::shared_ptr<CloseCount> closes_;
};

}  // namespace veltrin::testing
