#pragma once
#include <functional>
#include <memory>

namespace platform::foundation {

class RunLoop;

// A one-shot or repeating timer on a run loop. While it is pending the loop holds it, and with it the
// callback and whatever the callback captured (its target), until it fires (one-shot) or is invalidated.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;

  // Creates and schedules a timer on the current thread's run loop.
  static std::shared_ptr<Timer> schedule(double interval, bool repeats, Callback callback);
  // Creates and schedules a timer on a given run loop.
  static std::shared_ptr<Timer> schedule(RunLoop& loop, double interval, bool repeats, Callback callback);

  void invalidate();
  bool isValid() const;
  double interval() const;
  bool repeats() const;
  double fireDate() const;  // Clock::monotonic() time of the next firing
  // Fires now (the callback runs at once); a one-shot timer is then invalidated.
  void fire();

  // Internal use by RunLoop.
  Timer(RunLoop& loop, double interval, bool repeats, Callback callback);

 private:
  friend class RunLoop;
  RunLoop* loop_;
  double interval_;
  bool repeats_;
  Callback callback_;
  bool valid_ = true;
  double fireDate_ = 0;
};

}  // namespace platform::foundation
