/*
 * Announces the keyboard through the default notification centre and reads those announcements
 * back. Both announcements go through post(), which packs the frame and duration into a
 * dictionary; frameEnd() and animationDuration() unpack it for the receivers, so the keys on both
 * sides must match.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

namespace platform::ui {

namespace {

// The keyboard's frame in the screen's fixed (portrait) coordinates: a landscape keyboard lies along a
// long side, so its width there is its height on screen.
graphics::Rect keyboardFrame() {
  // The strip is 352 wide from x = kWidth - 352 and runs the full kHeight; both landscape
  // orientations get this same edge.
  if (Device::isLandscape(Device::current().orientation()))
    return graphics::Rect(Screen::kWidth - Keyboard::kLandscapeHeight, 0, Keyboard::kLandscapeHeight, Screen::kHeight);
  return graphics::Rect(0, Screen::kHeight - Keyboard::kPortraitHeight, Screen::kWidth, Keyboard::kPortraitHeight);
}

void post(const char* name) {
  // Worked out at the moment of posting, so a later turn does not alter a frame already sent.
  graphics::Rect frame = keyboardFrame();
  foundation::Dictionary end{{"x", frame.origin.x}, {"y", frame.origin.y}, {"width", frame.size.width},
                             {"height", frame.size.height}};
  foundation::NotificationCenter::defaultCenter().post(
      name, nullptr,
      foundation::Dictionary{{Keyboard::kFrameEndKey, foundation::Value(std::move(end))},
                             {Keyboard::kAnimationDurationKey, Keyboard::kAnimationDuration}});
}

}  // namespace

void Keyboard::willShow() { post(kWillShowNotification); }
void Keyboard::willHide() { post(kWillHideNotification); }

graphics::Rect Keyboard::frameEnd(const foundation::Dictionary& userInfo) {
  const foundation::Value* end = userInfo.get(kFrameEndKey);
  // A missing entry and one that is not a dictionary both give the empty rectangle.
  if (!end || !end->asDictionary()) return {};
  const foundation::Value& frame = *end;
  return graphics::Rect(frame["x"].doubleValue(), frame["y"].doubleValue(), frame["width"].doubleValue(),
                        frame["height"].doubleValue());
}

double Keyboard::animationDuration(const foundation::Dictionary& userInfo) {
  const foundation::Value* duration = userInfo.get(kAnimationDurationKey);
  // Without an entry the duration is 0, so a caller animating by it has no time to wait.
  return duration ? duration->doubleValue() : 0;
}

}  // namespace platform::ui
