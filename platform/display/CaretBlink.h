#pragma once
// Whether the caret of the text being edited shows in this frame. Outside a window that blinks it (a
// screenshot, a test's frame) it always shows. The window blinks it as the desktop's text fields do: a
// caret that moves or a text that changes shows at once and starts the cycle again, on for two thirds of
// it and off for the rest, and after some time with nothing typed it stays on.
#include <cstdint>

namespace platform::display {

class CaretBlink {
 public:
  struct Timing {
    bool blinks = true;
    double cycle = 1.2;     // seconds, on and off
    double timeout = 10;    // seconds of blinking after the last change; then it stays on
  };

  static bool shows();
  // The window's look before each frame: `caret` names what is edited and where its caret stands (0 while
  // nothing is edited), `now` is a monotonic time in seconds. Returns whether the caret's look changed.
  static bool update(std::uint64_t caret, double now, const Timing& timing);
  // The first responder's caret as `update` takes it: its text input, text and selection; 0 when the
  // first responder edits no text.
  static std::uint64_t current();
  // Back to showing, as outside a window.
  static void reset();
};

}  // namespace platform::display
