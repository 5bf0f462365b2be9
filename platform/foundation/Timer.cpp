/*
 * Ties a callback to a run loop: schedule() sets the first due time and hands the timer to the
 * loop, and runCallback() later invokes the callback. Invalidation flips an atomic flag, takes the
 * timer off the loop and releases the callback. Because callbacks may drop the last reference to
 * their timer, the methods that run or release one hold the timer first.
 */
#include "Timer.h"

#include "Clock.h"
#include "RunLoopImpl.h"

namespace platform::foundation {

namespace {
constexpr double kMinimumInterval = 0.0001;
}

Timer::Timer(RunLoop& loop, double interval, bool repeats, Callback callback)
    : loop_(&loop),
      interval_(interval > 0 ? interval : kMinimumInterval),
      repeats_(repeats),
      callback_(std::move(callback)) {}

std::shared_ptr<Timer> Timer::schedule(double interval, bool repeats, Callback callback) {
  return schedule(RunLoop::current(), interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::schedule(RunLoop& loop, double interval, bool repeats, Callback callback) {
  auto timer = std::make_shared<Timer>(loop, interval, repeats, std::move(callback));
  timer->fireDate_ = Clock::monotonic() + timer->interval_;
  loop.impl().scheduleTimer(timer);
  // A loop asleep on another thread must wake to take the new due time into account.
  if (!loop.impl().isOwnerThread()) loop.wakeUp();
  return timer;
}

void Timer::invalidate() {
  // Dropping the callback may drop the last owner of this timer.
  auto keepAlive = weak_from_this().lock();
  // The exchange lets only the first call do the teardown.
  if (!valid_.exchange(false)) return;
  std::shared_ptr<Timer> held;
  if (loop_) held = loop_->impl().unscheduleTimer(*this);
  Callback dropped = std::move(callback_);
  callback_ = nullptr;
}

bool Timer::isValid() const { return valid_; }

double Timer::interval() const { return interval_; }

bool Timer::repeats() const { return repeats_; }

double Timer::fireDate() const { return fireDate_; }

void Timer::fire() {
  if (!valid_) return;
  auto keepAlive = weak_from_this().lock();
  runCallback();
  if (!repeats_) invalidate();
}

void Timer::runCallback() {
  auto keepAlive = weak_from_this().lock();
  // The callback runs from a local copy: invalidating from inside it must not destroy it mid-call.
  Callback running = std::move(callback_);
  callback_ = nullptr;
  // Empty during a nested fire() from the callback itself, which therefore runs nothing.
  if (!running) return;
  running(*this);
  // Restored only while valid; otherwise the callback and its captures die here with the local
  // copy.
  if (valid_ && !callback_) callback_ = std::move(running);
}

}  // namespace platform::foundation
