/*
 * Ties the spinner's visibility to its animation: starting shows it, and stopping hides it only
 * while hidesWhenStopped_ is set.
 */
#include "platform/ui/ActivityIndicator.h"

namespace platform::ui {

ActivityIndicator::ActivityIndicator(int style)
    : ActivityIndicator(style == WhiteLarge ? Rect(0, 0, 37, 37) : Rect(0, 0, 20, 20), style) {}

ActivityIndicator::ActivityIndicator(const Rect& frame, int style) : View(frame), style_(style) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicator::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

// Acts at once on a stopped spinner; a running one stays visible until it is stopped.
void ActivityIndicator::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  if (!animating_) setHidden(hides);
}

}  // namespace platform::ui
