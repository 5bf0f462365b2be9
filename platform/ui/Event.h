#pragma once
// A touch event: every touch of the sequence and when it happened.
#include <vector>

#include "platform/ui/Touch.h"

namespace platform::ui {

class View;

struct Event {
  std::vector<Touch> allTouches;
  double timestamp = 0;

  // The touches that started in `view`.
  std::vector<Touch> touchesForView(const View* view) const;
};

}  // namespace platform::ui
