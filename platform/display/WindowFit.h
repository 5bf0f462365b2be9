#pragma once
// The window's size and place on the desktop: the screen at a point a pixel where that fits the work area
// (the monitor less the panels), else scaled down as a maximised window scales it, so that the window with
// the window manager's frame (title bar, borders) lies wholly inside the area; turned, it keeps its middle.
#include "platform/display/DrawingKit.h"

namespace platform::display {

class WindowFit {
 public:
  struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
  };
  struct Pixels {
    int width = 0, height = 0;
    bool operator==(const Pixels&) const = default;
  };
  struct Place {
    int x = 0, y = 0;
    bool operator==(const Place&) const = default;
  };

  // The window's own size (inside its frame) for a screen of `points`.
  static Pixels size(Size points, Rect workArea, Frame frame);
  // Where the frame's corner goes so that a frame at `at` of that size lies inside the area, moved as
  // little as it takes; `at` itself when it does already.
  static Place inside(Place at, Pixels window, Rect workArea, Frame frame);
  // The middle of a frame at `at` around a window of that size.
  static Place centreOf(Place at, Pixels window, Frame frame);
  // Where the frame's corner goes so that a frame of that size has its middle at `centre`, moved inside the
  // area as little as it takes: a turned window stays where it was.
  static Place around(Place centre, Pixels window, Rect workArea, Frame frame);
};

}  // namespace platform::display
