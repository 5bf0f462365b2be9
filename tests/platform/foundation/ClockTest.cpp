/*
 * Checks the clock in its virtual and real modes, and the order in which delayed work runs when
 * time is moved by hand. Tests on the fixture hold a virtual clock, so Clock::advance moves time
 * and runs the posts, delayed calls and timers that fall due on the main run loop. Where order
 * matters, callbacks note a label and the seconds since the start in a journal, and one comparison
 * of the list checks order and time together.
 */
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "support/VirtualClock.h"

namespace platform::foundation {
namespace {

constexpr double kStart = 1767225600.0;  // the fixed virtual start, 2026-01-01T00:00:00Z

// Records what ran and the virtual time it saw.
struct Journal {
  std::vector<std::pair<std::string, double>> entries;
  void note(const std::string& what) { entries.emplace_back(what, Clock::now() - kStart); }
};

class ClockTest : public ::testing::Test {
 protected:
  veltrin::testing::VirtualClock clock_;
  RunLoop& loop_ = RunLoop::main();
  Journal journal_;
};

TEST_F(ClockTest, VirtualTimeStandsStillUntilAdvanced) {
  EXPECT_TRUE(Clock::isVirtual());
  EXPECT_EQ(Clock::now(), kStart);
  EXPECT_EQ(Clock::monotonic(), kStart);
  loop_.runOnce(0);
  EXPECT_EQ(Clock::now(), kStart);
  Clock::advance(2.5);
  EXPECT_EQ(Clock::now(), kStart + 2.5);
  Clock::advance(-4);  // time never runs backwards
  EXPECT_EQ(Clock::now(), kStart + 2.5);
}

TEST_F(ClockTest, AdvanceFiresEverythingDueInTimeOrderWithTiesInSchedulingOrder) {
  loop_.performAfter(3, [&] { journal_.note("perform 3"); });
  Timer::schedule(1, false, [&](Timer&) {
    journal_.note("timer 1");
    // Work scheduled by a callback inside the window fires in its place.
    Timer::schedule(0.5, false, [&](Timer&) { journal_.note("timer 1 + 0.5"); });
    loop_.performAfter(5, [&] { journal_.note("beyond the window"); });
    loop_.post([&] { journal_.note("post from timer 1"); });
  });
  loop_.performAfter(1, [&] { journal_.note("perform 1"); });
  loop_.post([&] { journal_.note("post"); });
  Timer::schedule(2, true, [&](Timer&) { journal_.note("repeating 2"); });

  // The window includes its end: the repeating timer fires at 2 and again at exactly 4. Timer 1
  // and perform 1 are both due at 1 and keep scheduling order, with the post made by timer 1
  // running between them. Work scheduled at 1 with a delay of 5 is due at 6 and waits for the next
  // advance.
  Clock::advance(4);

  std::vector<std::pair<std::string, double>> expected = {
      {"post", 0},           {"timer 1", 1},     {"post from timer 1", 1}, {"perform 1", 1},
      {"timer 1 + 0.5", 1.5}, {"repeating 2", 2}, {"perform 3", 3},         {"repeating 2", 4},
  };
  EXPECT_EQ(journal_.entries, expected);
  EXPECT_EQ(Clock::now(), kStart + 4);

  journal_.entries.clear();
  Clock::advance(2);
  expected = {{"beyond the window", 6}, {"repeating 2", 6}};
  EXPECT_EQ(journal_.entries, expected);
}

TEST_F(ClockTest, RepeatingTimerFiresAtEachDueTimeAcrossALongAdvance) {
  std::vector<double> firings;
  auto timer = Timer::schedule(60, true, [&](Timer&) { firings.push_back(Clock::monotonic() - kStart); });
  Clock::advance(3600);
  ASSERT_EQ(firings.size(), 60u);
  // A callback sees its own due time, not the end of the advance, so the third firing reads 180
  // and not 3600.
  for (std::size_t i = 0; i < firings.size(); ++i) EXPECT_EQ(firings[i], 60.0 * (i + 1));
  EXPECT_EQ(timer->fireDate(), kStart + 3660);
  timer->invalidate();
}

TEST_F(ClockTest, AdvanceRunsPostsAndDelayedWorkButNothingEarly) {
  bool ran = false;
  loop_.performAfter(10, [&] { ran = true; });
  Clock::advance(9.999);
  EXPECT_FALSE(ran);
  // The two steps add up to the 10 second delay, so the work runs on its due time and not before.
  Clock::advance(0.001);
  EXPECT_TRUE(ran);
  bool posted = false;
  loop_.post([&] { posted = true; });
  // Advancing by zero moves no time but still runs what was posted.
  Clock::advance(0);
  EXPECT_TRUE(posted);
}

TEST_F(ClockTest, PendingWorkKeepsItsRemainingDelayAcrossModeSwitches) {
  bool fired = false;
  loop_.performAfter(10, [&] { fired = true; });
  // Four of the ten seconds pass here, so six remain. Virtual time then starts again at kStart,
  // and 5 more seconds leave the work pending while a further 1.5 run it. A due time kept as
  // kStart + 10 would still be ahead at 6.5.
  Clock::advance(4);
  Clock::useRealTime();
  EXPECT_GT(Clock::now(), 1.6e9);
  Clock::useVirtualTime(kStart);
  Clock::advance(5);
  EXPECT_FALSE(fired);
  Clock::advance(1.5);
  EXPECT_TRUE(fired);
}

TEST(ClockRealTimeTest, RealClocksMoveForward) {
  ASSERT_FALSE(Clock::isVirtual());
  double wall = Clock::now();
  double mono = Clock::monotonic();
  EXPECT_GT(wall, 1.6e9);
  EXPECT_GE(Clock::monotonic(), mono);
  Clock::advance(100);  // ignored outside virtual mode
  // Had the advance counted, the difference would be at least 100; the bound of 50 leaves room for
  // a slow machine.
  EXPECT_LT(Clock::now() - wall, 50);
}

}  // namespace
}  // namespace platform::foundation
