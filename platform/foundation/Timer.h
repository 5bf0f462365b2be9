#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace platform::foundation {

// A one-shot or repeating timer on a run loop. While it is pending the loop holds it, and with it the
// callback and whatever the callback captured (its target), until it fires (one-shot) or is invalidated.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;

  // Creates and schedules a timer on the current thread's run loop. An interval of 0 or less becomes
  // 0.1 ms. A repeating timer that falls behind skips the firings it missed.
  static std::shared_ptr<Timer> schedule(double interval, bool repeats, Callback callback);
  // Creates and schedules a timer on a given run loop.
  static std::shared_ptr<Timer> schedule(RunLoop& loop, double interval, bool repeats, Callback callback);

  // Stops the timer and lets go of its callback. Safe from inside the callback.
  void invalidate();
  bool isValid() const;
  double interval() const;
  bool repeats() const;
  double fireDate() const;  // Clock::monotonic() time of the next firing
  // Fires now (the callback runs at once); a one-shot timer is then invalidated. Owner thread only.
  void fire();

  // Internal use by RunLoop.
  Timer(RunLoop& loop, double interval, bool repeats, Callback callback);

 private:
  friend class RunLoop;
  friend struct RunLoop::Impl;
  // Runs the callback once; the callback may invalidate or drop the timer meanwhile.
  void runCallback();

  RunLoop* loop_;
  double interval_;
  bool repeats_;
  Callback callback_;
  std::atomic<bool> valid_{true};
  double fireDate_ = 0;
  std::uint64_t scheduleId_ = 0;  // the run loop's key of the pending firing; 0 when none
};

}  // namespace platform::foundation
