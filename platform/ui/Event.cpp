/*
 * Picks the touches belonging to a view, in event order; null matches touches without a view.
 */
#include "platform/ui/Event.h"

#include "platform/ui/View.h"

namespace platform::ui {

std::vector<Touch> Event::touchesForView(const View* view) const {
  std::vector<Touch> result;
  for (const auto& touch : allTouches)
    if (touch.view().get() == view) result.push_back(touch);
  return result;
}

}  // namespace platform::ui
