/*
 * Keeps a touch's points in window coordinates and converts them when asked, so one touch can
 * serve several views.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace platform::ui {

// Both points start equal, so a new touch shows no movement.
Touch::Touch(std::shared_ptr<View> view, Point locationInWindow, int tapCount, Phase phase, double timestamp)
    : view_(view), location_(locationInWindow), previous_(locationInWindow), tapCount_(tapCount), phase_(phase),
      timestamp_(timestamp) {}

Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFromWindow(location_) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFromWindow(previous_) : previous_;
}

}  // namespace platform::ui
