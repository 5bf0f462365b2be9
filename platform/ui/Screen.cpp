/*
 * Computes the screen area left by the status bar, in portrait coordinates whatever the
 * orientation.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Application.h"

namespace platform::ui {

const Screen& Screen::mainScreen() {
  static const Screen screen;
  return screen;
}

Rect Screen::applicationFrame() const {
  auto& app = Application::shared();
  double bar = app.isStatusBarHidden() ? 0 : kStatusBarHeight;
  switch (app.statusBarOrientation()) {
    case 2: return Rect(0, 0, kWidth, kHeight - bar);                 // upside down: bar at the bottom edge
    case 3: return Rect(bar, 0, kWidth - bar, kHeight);               // landscape left
    case 4: return Rect(0, 0, kWidth - bar, kHeight);                 // landscape right
    // Portrait gives (0, 20, 768, 1004). With the bar hidden, each case yields the whole screen.
    default: return Rect(0, bar, kWidth, kHeight - bar);
  }
}

}  // namespace platform::ui
