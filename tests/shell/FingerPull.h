#pragma once
// A finger on the program's window that presses on a table's rows, pulls them down past the pull
// threshold and, when told, lets go.
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/TableView.h"

namespace veltrin::testing {

class FingerPull {
 public:
  // Presses 40 points into the table and pulls 120 points down, a step every 0.2 s.
  explicit FingerPull(platform::ui::TableView& table) {
    const auto inWindow = table.convertRectToView(table.bounds(), nullptr);
    start_ = {inWindow.minX() + 200, inWindow.minY() + 40};
    time_ = platform::foundation::Clock::now();
    finger_.press(start_, time_, 1);
    for (int step = 1; step <= 6; ++step) finger_.move({start_.x, start_.y + 20.0 * step}, time_ += 0.2);
  }
  void release() { finger_.release({start_.x, start_.y + kDistance}, time_ += 0.2); }

 private:
  static constexpr double kDistance = 120;
  platform::display::TouchTranslator finger_;
  platform::graphics::Point start_;
  double time_ = 0;
};

}  // namespace veltrin::testing
