#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "support/VirtualClock.h"

namespace platform::foundation {
namespace {

// Stands for a screen that is the target of a timer.
struct Target {
  int fired = 0;
  void onTimer() { ++fired; }
};

class TimerTest : public ::testing::Test {
 protected:
  veltrin::testing::VirtualClock clock_;
};

TEST_F(TimerTest, PendingOneShotKeepsItsTargetAliveUntilItFires) {
  auto target = std::make_shared<Target>();
  std::weak_ptr<Target> watch = target;
  std::weak_ptr<Timer> timerWatch = Timer::schedule(2, false, [target](Timer&) { target->onTimer(); });
  target.reset();

  Clock::advance(1.5);
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(watch.lock()->fired, 0);
  Clock::advance(0.5);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(timerWatch.expired());  // the loop let go of it too
}

TEST_F(TimerTest, InvalidateReleasesTheTargetAndStopsFiring) {
  auto target = std::make_shared<Target>();
  std::weak_ptr<Target> watch = target;
  auto timer = Timer::schedule(1, true, [target](Timer&) { target->onTimer(); });
  target.reset();
  Clock::advance(2);
  EXPECT_EQ(watch.lock()->fired, 2);
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(watch.expired());
  Clock::advance(5);
  timer->invalidate();  // twice is harmless
}

TEST_F(TimerTest, RepeatingTimerInvalidatedFromItsOwnCallback) {
  auto target = std::make_shared<Target>();
  std::weak_ptr<Target> watch = target;
  Timer::schedule(1, true, [target](Timer& timer) {
    target->onTimer();
    if (target->fired == 3) {
      timer.invalidate();
      // The callback (and what it captured) stays usable until it returns.
      EXPECT_EQ(target->fired, 3);
    }
  });
  target.reset();
  Clock::advance(10);
  EXPECT_TRUE(watch.expired());
}

// A target that holds its own timer, which holds the target: invalidating breaks the cycle while the
// timer's callback is running, and the last owner of the timer goes away with it.
struct SelfOwningTarget {
  std::shared_ptr<Timer> timer;
  int fired = 0;
};

TEST_F(TimerTest, TimerAndTargetHoldingEachOtherGoAwayOnInvalidate) {
  auto target = std::make_shared<SelfOwningTarget>();
  std::weak_ptr<SelfOwningTarget> watch = target;
  target->timer = Timer::schedule(1, true, [target](Timer& timer) {
    if (++target->fired == 2) timer.invalidate();
  });
  std::weak_ptr<Timer> timerWatch = target->timer;
  target.reset();
  Clock::advance(5);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(timerWatch.expired());
}

TEST_F(TimerTest, FireRunsAtOnceAndEndsAOneShotButNotARepeatingTimer) {
  int oneShotRuns = 0;
  int repeatingRuns = 0;
  auto oneShot = Timer::schedule(5, false, [&](Timer&) { ++oneShotRuns; });
  auto repeating = Timer::schedule(5, true, [&](Timer&) { ++repeatingRuns; });
  oneShot->fire();
  repeating->fire();
  EXPECT_EQ(oneShotRuns, 1);
  EXPECT_EQ(repeatingRuns, 1);
  EXPECT_FALSE(oneShot->isValid());
  EXPECT_TRUE(repeating->isValid());
  Clock::advance(5);
  EXPECT_EQ(oneShotRuns, 1);
  EXPECT_EQ(repeatingRuns, 2);
  repeating->invalidate();
}

TEST_F(TimerTest, ReportsItsScheduleAndClampsANonPositiveInterval) {
  auto timer = Timer::schedule(30, true, [](Timer&) {});
  EXPECT_EQ(timer->interval(), 30);
  EXPECT_TRUE(timer->repeats());
  EXPECT_EQ(timer->fireDate(), Clock::monotonic() + 30);
  Clock::advance(30);
  EXPECT_EQ(timer->fireDate(), Clock::monotonic() + 30);
  timer->invalidate();

  int runs = 0;
  auto immediate = Timer::schedule(0, false, [&](Timer&) { ++runs; });
  EXPECT_GT(immediate->interval(), 0);
  RunLoop::main().runOnce(0);
  EXPECT_EQ(runs, 0);  // still in the future while time stands still
  Clock::advance(0.001);
  EXPECT_EQ(runs, 1);
}

TEST_F(TimerTest, DiscardedLoopWorkInvalidatesPendingTimers) {
  auto target = std::make_shared<Target>();
  std::weak_ptr<Target> watch = target;
  auto timer = Timer::schedule(1, false, [target](Timer&) { target->onTimer(); });
  target.reset();
  RunLoop::main().discardPendingWork();
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace platform::foundation
