#pragma once
// One finger on the screen during a touch sequence: where it is (in window coordinates), how many
// quick taps it is part of, and the view it started in.
#include <memory>

#include "platform/ui/GraphicsTypes.h"

namespace platform::ui {

class View;

class Touch {
 public:
  enum class Phase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

  Touch() = default;
  Touch(std::shared_ptr<View> view, Point locationInWindow, int tapCount, Phase phase, double timestamp = 0);

  // The location in `view`'s coordinates; in window coordinates when `view` is null.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
  Point locationInWindow() const { return location_; }
  int tapCount() const { return tapCount_; }
  Phase phase() const { return phase_; }
  double timestamp() const { return timestamp_; }
  std::shared_ptr<View> view() const { return view_.lock(); }

  void setLocationInWindow(Point location) {
    previous_ = location_;
    location_ = location;
  }
  void setPhase(Phase phase) { phase_ = phase; }
  void setTimestamp(double timestamp) { timestamp_ = timestamp; }

 private:
  std::weak_ptr<View> view_;
  Point location_;
  Point previous_;
  int tapCount_ = 1;
  Phase phase_ = Phase::Began;
  double timestamp_ = 0;
};

}  // namespace platform::ui
