#pragma once
// The program's windows draw opaque, so they take the screen's own visual and colormap. A window of the
// toolkit's usual visual (with alpha) is kept off the screen by the X server, which copies it on for
// it; where no compositing manager runs, a picture of the screen put together window by window (xwd
// -root, what screen readers and recorders take) then showed what lay under such a window (the program's
// window under the photo chooser, inside openbox's frame) instead of the window itself.
namespace platform::display {

class ScreenVisual {
 public:
  // Set from the program's load, before the toolkit opens the display: Xlib then offers it no visual with
  // alpha, and it takes the screen's own.
  static constexpr const char* kSkipAlphaVisualsVariable = "XLIB_SKIP_ARGB_VISUALS";
  // Once the toolkit has started: every window of the program's own (its popups too) takes the screen's
  // colormap as it is made, where it has the screen's visual. Does nothing off X11.
  static void adoptForWindows();
};

}  // namespace platform::display
