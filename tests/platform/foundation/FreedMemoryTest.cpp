#include "platform/foundation/FreedMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform::foundation {
namespace {

// A loop's turns, each at a time (seconds) and busy or idle, and the times at which it hands back.
struct Turns {
  const char* what;
  std::vector<std::pair<double, bool>> turns;
  std::vector<double> handedBackAt;
};

TEST(FreedMemoryHandBackTest, HandsBackOnceAfterEachStretchOfWorkWhenQuietOrAtTheLongestWait) {
  constexpr double kQuiet = FreedMemoryHandBack::kQuietSeconds, kMost = FreedMemoryHandBack::kMostSeconds;
  auto idleFrom = [](double from, double to, double step) {
    std::vector<std::pair<double, bool>> turns;
    for (double t = from; t <= to; t += step) turns.push_back({t, false});
    return turns;
  };
  auto busyThrough = [](double from, double to) {
    std::vector<std::pair<double, bool>> turns;
    for (double t = from; t <= to; t += 0.01) turns.push_back({t, true});
    return turns;
  };
  auto join = [](std::vector<std::pair<double, bool>> a, const std::vector<std::pair<double, bool>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A caret blinking: a busy turn every half second, idle turns between.
  std::vector<std::pair<double, bool>> blinking;
  for (double t = 0; t <= kMost + 5; t += 0.25) blinking.push_back({t, int(t * 4) % 2 == 0});

  const std::vector<Turns> cases = {
      {"never busy: nothing to hand back", idleFrom(0, 100, 0.5), {}},
      {"a burst, then quiet: once, when quiet long enough", join({{1, true}, {1.5, true}}, idleFrom(1.6, 60, 0.1)),
       {1.5 + kQuiet}},
      {"quiet too short before more work: not in between",
       join(join({{1, true}}, idleFrom(1.1, 1 + kQuiet - 0.2, 0.1)), join({{1 + kQuiet, true}}, idleFrom(1 + kQuiet + 0.1, 10, 0.1))),
       {1 + kQuiet + kQuiet}},
      {"two bursts apart: once after each",
       join(join({{0, true}}, idleFrom(0.1, 10, 0.1)), join({{20, true}}, idleFrom(20.1, 30, 0.1))), {kQuiet, 20 + kQuiet}},
      {"busy without pause: not while it works", busyThrough(0, 100), {}},
      // The turn at the longest wait is a blink; the idle turn after it hands back.
      {"a blinking caret: at the first idle turn after the longest wait", blinking, {kMost + 0.25}},
  };
  for (const auto& c : cases) {
    FreedMemoryHandBack handBack;
    std::vector<double> at;
    for (auto [now, busy] : c.turns)
      if (handBack.turn(now, busy)) at.push_back(now);
    ASSERT_EQ(at.size(), c.handedBackAt.size()) << c.what;
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.handedBackAt[i], 0.11) << c.what;
  }
}

TEST(FreedMemoryHandBackTest, HandingBackIsSafeWhereverItIsCalled) {
  // Linked with or without the program's allocator, from any thread, any number of times.
  for (int i = 0; i < 3; ++i) FreedMemory::handBack();
  std::thread([] { FreedMemory::handBack(); }).join();
}

}  // namespace
}  // namespace platform::foundation
