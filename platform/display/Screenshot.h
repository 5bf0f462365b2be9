#pragma once
// The screen as a picture, without a window: the same renderer the window uses, at one pixel a point.
#include <string>

#include "platform/display/DrawingKit.h"
#include "platform/foundation/Error.h"

namespace platform::display {

class Screenshot {
 public:
  // Turns the device to the orientation asked for (the interface follows if its screens allow).
  static void orient(bool portrait);
  // The screen's size in points for the interface's orientation now.
  static Size screenSize();
  // The screen as it is now: windows by level and the status bar showing `time`. `straight` draws every
  // view straight into the picture, keeping no picture of its own, so what is drawn stands in the picture's
  // space as it is drawn (where a record of the drawn texts notes it); the picture is the same.
  static Image capture(const std::string& time, bool straight = false);
  // Runs the main run loop until nothing has happened for a moment and no request is in flight, or
  // `timeoutSeconds` pass. Returns whether it fell idle.
  static bool settle(double timeoutSeconds);
  // Settles, captures and writes a PNG; false with the error when the file cannot be written.
  static bool write(const std::string& path, bool portrait, double timeoutSeconds, foundation::Error* error);
  // The local time as the status bar shows it ("9:41").
  static std::string statusBarTime();
};

}  // namespace platform::display
