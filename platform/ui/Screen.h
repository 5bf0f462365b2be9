#pragma once
// The device's one screen: 768 × 1024 points in portrait, a 20-point status bar at the top.
#include "platform/ui/GraphicsTypes.h"

namespace platform::ui {

class Screen {
 public:
  static constexpr double kWidth = 768;
  static constexpr double kHeight = 1024;
  static constexpr double kStatusBarHeight = 20;

  static const Screen& mainScreen();

  Rect bounds() const { return Rect(0, 0, kWidth, kHeight); }
  // The screen less the status bar (portrait; the status bar's place follows the interface orientation).
  Rect applicationFrame() const;
  double scale() const { return 1; }
};

}  // namespace platform::ui
