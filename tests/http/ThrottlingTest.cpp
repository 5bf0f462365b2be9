#include <gtest/gtest.h>

#include "Classes/http/BandwidthThrottle.h"
#include "Classes/http/HTTPInputStream.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

class ThrottlingTest : public ::testing::Test {
 protected:
  testing::VirtualClock clock;
  BandwidthThrottle throttle;
  // Opens a window at the current time (it ends one second later).
  void openWindow() { throttle.measureBandwidthUsage(); }
};

TEST_F(ThrottlingTest, NothingIsThrottledWithoutAMaximum) {
  EXPECT_FALSE(throttle.isBandwidthThrottled());
  throttle.incrementBandwidthUsedInLastSecond(1'000'000);
  throttle.measureBandwidthUsage();
  EXPECT_FALSE(throttle.wakeUpTime());
  EXPECT_EQ(throttle.maxUploadReadLength(), 0u);
  EXPECT_FALSE(throttle.isBandwidthThrottled());
  throttle.setMaxBandwidthPerSecond(10'000);
  EXPECT_TRUE(throttle.isBandwidthThrottled());
}

TEST_F(ThrottlingTest, UploadAllowanceWithinTheCurrentSecond) {
  struct Case {
    std::uint64_t maximum;
    std::uint64_t used;
    std::uint64_t allowance;
  };
  const Case cases[] = {
      {14'800, 0, 3'700},      {14'800, 3'700, 3'700}, {14'800, 11'100, 3'700}, {14'800, 12'000, 2'800},
      {14'800, 14'800, 0},     {14'800, 15'000, 0},    {10'001, 0, 2'500},
  };
  for (const auto& c : cases) {
    throttle.reset();
    throttle.setMaxBandwidthPerSecond(c.maximum);
    openWindow();
    throttle.incrementBandwidthUsedInLastSecond(c.used);
    EXPECT_EQ(throttle.maxUploadReadLength(), c.allowance) << c.maximum << " " << c.used;
    // A spent budget sleeps until the window ends; one with room left sets no wake-up time.
    if (c.allowance == 0) {
      EXPECT_EQ(throttle.wakeUpTime(), throttle.measurementDate());
    } else {
      EXPECT_FALSE(throttle.wakeUpTime());
    }
  }
}

TEST_F(ThrottlingTest, WakeUpTimeFollowsTheExcess) {
  struct Case {
    std::uint64_t maximum;
    std::uint64_t used;
    std::optional<double> wakeUpAfterWindowEnd;
  };
  const Case cases[] = {
      {10'000, 20'000, 1.0},
      {10'000, 15'000, 0.5},
      {10'000, 10'000, std::nullopt},  // on budget: no pause
      {0, 20'000, std::nullopt},       // no maximum: nothing throttled
  };
  for (const auto& c : cases) {
    throttle.reset();
    throttle.setMaxBandwidthPerSecond(c.maximum);
    double start = clock.now();
    openWindow();
    ASSERT_EQ(throttle.measurementDate(), start + 1.0);
    clock.advance(0.5);
    throttle.incrementBandwidthUsedInLastSecond(c.used);
    throttle.measureBandwidthUsage();  // the window is still open
    if (c.wakeUpAfterWindowEnd) {
      ASSERT_TRUE(throttle.wakeUpTime());
      EXPECT_DOUBLE_EQ(*throttle.wakeUpTime(), start + 1.0 + *c.wakeUpAfterWindowEnd);
    } else {
      EXPECT_FALSE(throttle.wakeUpTime());
    }
    clock.advance(1);
  }
}

TEST_F(ThrottlingTest, HistoryOfClosedWindows) {
  // Each step uses some bytes, then closes the window at once, or waits and measures (which closes the
  // window once it has ended, dropping one old entry per second it ended ago).
  struct Step {
    std::uint64_t used;
    std::optional<double> waitThenMeasure;  // none: close at once
    std::vector<std::uint64_t> history;
    std::uint64_t average;
  };
  const Step steps[] = {
      {0, std::nullopt, {0}, 0},
      {1, std::nullopt, {0, 1}, 0},
      {2, std::nullopt, {0, 1, 2}, 1},
      {3, std::nullopt, {0, 1, 2, 3}, 1},
      {4, std::nullopt, {0, 1, 2, 3, 4}, 2},
      {5, std::nullopt, {0, 1, 2, 3, 4, 5}, 2},
      {6, std::nullopt, {1, 2, 3, 4, 5, 6}, 3},  // never more than six after a window is closed
      {7, 3.5, {4, 5, 6, 7}, 5},                 // ended 2.5 s before: the three oldest go
      {8, 10.0, {8}, 8},                         // ended long ago: everything older goes
      {0, 1.5, {0}, 0},                          // an idle window empties the history
  };
  int index = 0;
  for (const auto& step : steps) {
    throttle.incrementBandwidthUsedInLastSecond(step.used);
    if (step.waitThenMeasure) {
      clock.advance(*step.waitThenMeasure);
      throttle.measureBandwidthUsage();
    } else {
      throttle.recordBandwidthUsage();
    }
    EXPECT_EQ(throttle.usageHistory(), step.history) << "step " << index;
    EXPECT_EQ(throttle.averageBandwidthUsedPerSecond(), step.average) << "step " << index;
    EXPECT_EQ(throttle.bandwidthUsedInLastSecond(), 0u);
    EXPECT_EQ(throttle.measurementDate(), clock.now() + 1.0);
    ++index;
  }
}

TEST_F(ThrottlingTest, WindowStaysOpenUntilItsEnd) {
  openWindow();
  clock.advance(0.75);
  throttle.incrementBandwidthUsedInLastSecond(300);
  throttle.measureBandwidthUsage();
  EXPECT_EQ(throttle.bandwidthUsedInLastSecond(), 300u);
  EXPECT_EQ(throttle.allowanceThisSecond(), -300);
  throttle.setMaxBandwidthPerSecond(1000);
  EXPECT_EQ(throttle.allowanceThisSecond(), 700);
}

TEST_F(ThrottlingTest, CellularOnlyThrottlingOffTheCellularNetwork) {
  throttle.setShouldThrottleBandwidthForWWAN(true);
  EXPECT_EQ(throttle.maxBandwidthPerSecond(), BandwidthThrottle::kWWANBandwidthLimit);
  EXPECT_TRUE(throttle.throttlesOnlyOnCellularNetwork());
  EXPECT_FALSE(throttle.isOnCellularNetwork());
  EXPECT_FALSE(throttle.isBandwidthThrottled());  // the maximum applies only on the cellular network

  throttle.throttleBandwidthForWWANUsingLimit(5'000);
  EXPECT_EQ(throttle.maxBandwidthPerSecond(), 5'000u);
  EXPECT_FALSE(throttle.isBandwidthThrottled());

  throttle.setShouldThrottleBandwidthForWWAN(false);
  EXPECT_EQ(throttle.maxBandwidthPerSecond(), 0u);
  EXPECT_FALSE(throttle.throttlesOnlyOnCellularNetwork());
  EXPECT_FALSE(throttle.isBandwidthThrottled());
}

TEST(MeteredBodyStream, BodyReadsFollowTheSharedBudget) {
  testing::VirtualClock clock;
  auto& shared = BandwidthThrottle::shared();
  shared.reset();
  auto data = std::make_shared<const platform::foundation::Data>(20'000, std::uint8_t{'x'});
  std::uint8_t buffer[8'000];
  struct Case {
    std::uint64_t maximum;
    std::uint64_t used;
    long long read;
  };
  const Case cases[] = {
      {0, 50'000, 8'000},       // no maximum: the full length asked for
      {14'800, 3'700, 3'700},   // a quarter of the maximum
      {14'800, 12'000, 2'800},  // what is left of the budget
      {14'800, 15'000, 1},      // spent: one byte at a time
  };
  for (const auto& c : cases) {
    shared.reset();
    shared.setMaxBandwidthPerSecond(c.maximum);
    shared.measureBandwidthUsage();
    shared.incrementBandwidthUsedInLastSecond(c.used);
    auto stream = HTTPInputStream::inputStreamWithData(data, {});
    stream->open();
    EXPECT_EQ(stream->read(buffer, sizeof buffer), c.read) << c.maximum << " " << c.used;
    // What was asked of the body counts against the current second.
    EXPECT_EQ(shared.bandwidthUsedInLastSecond(), c.used + std::uint64_t(c.read));
  }
  shared.reset();
}

}  // namespace
}  // namespace veltrin
