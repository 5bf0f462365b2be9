/*
 * Holds a progress bar's style and its value, limited to 0 through 1, and requests a redraw
 * whenever the value is set.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>

namespace platform::ui {

ProgressView::ProgressView(int style) : ProgressView(Rect(0, 0, 150, 9), style) {}

ProgressView::ProgressView(const Rect& frame, int style) : View(frame), style_(style) {}

void ProgressView::setProgress(double progress) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  setNeedsDisplay();
}

}  // namespace platform::ui
