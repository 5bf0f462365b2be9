#pragma once
// The on-screen keyboard as screens hear of it: a text input that takes the focus brings it up and one that
// gives it up sends it away; each is told ahead through the default notification centre, with the frame
// the keyboard ends at (screen points, as kFrameEndKey: a dictionary of "x", "y", "width", "height") and
// the animation's length in seconds (kAnimationDurationKey).
#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"

namespace platform::ui {

class Keyboard {
 public:
  static constexpr const char* kWillShowNotification = "KeyboardWillShowNotification";
  static constexpr const char* kWillHideNotification = "KeyboardWillHideNotification";
  static constexpr const char* kFrameEndKey = "KeyboardFrameEndUserInfoKey";
  static constexpr const char* kAnimationDurationKey = "KeyboardAnimationDurationUserInfoKey";
  static constexpr double kAnimationDuration = 0.25;
  // The keyboard's height across the bottom of the screen in either orientation.
  static constexpr double kPortraitHeight = 264;
  static constexpr double kLandscapeHeight = 352;

  static void willShow();
  static void willHide();
  // The end frame a notification carries; the empty rectangle when it carries none.
  static graphics::Rect frameEnd(const foundation::Dictionary& userInfo);
  static double animationDuration(const foundation::Dictionary& userInfo);
};

}  // namespace platform::ui
