#pragma once
// A screen shown in a window of its own, as the program shows it, so a test can reach its controls
// through ControlFinder and the touch path. The window goes away with the object.
//
//   testing::ScreenWindow shown(screen);
//   EXPECT_TRUE(shown.tap(ControlFinder::Query::title("Close")));
#include <memory>

#include "support/controls/ControlFinder.h"

namespace platform::ui {
class ViewController;
class Window;
}  // namespace platform::ui

namespace veltrin::testing {

class ScreenWindow {
 public:
  explicit ScreenWindow(std::shared_ptr<platform::ui::ViewController> screen);
  ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  platform::ui::Window& window() { return *window_; }
  // Finds exactly one control (or fails the test) and taps it; whether the tap landed on it.
  bool tap(const ControlFinder::Query& query);

 private:
  std::shared_ptr<platform::ui::Window> window_;
};

}  // namespace veltrin::testing
