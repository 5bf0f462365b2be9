#pragma once
// The one bandwidth budget per second that all requests of the engine share. Every byte read from a
// reply and every byte of a request body is counted against the current one-second window; closed
// windows go into a short usage history whose mean is the average bandwidth. When a maximum is set (or
// while the device is on the cellular network and cellular-only throttling is on) requests are throttled:
// a window that went over its maximum sets a wake-up time until which throttled requests pause their
// read streams, and uploads read their bodies in slices of what is left of the budget.
//
// Times are Clock::now() seconds, so tests move them with the virtual clock.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace veltrin {

class Reachability;

class BandwidthThrottle {
 public:
  // Bytes per second allowed on the cellular network when cellular-only throttling is on.
  static constexpr std::uint64_t kWWANBandwidthLimit = 14800;
  // Closed windows the history keeps before the next one is appended.
  static constexpr std::size_t kHistoryLength = 5;

  // The budget every request shares.
  static BandwidthThrottle& shared();

  BandwidthThrottle() = default;
  ~BandwidthThrottle();
  BandwidthThrottle(const BandwidthThrottle&) = delete;
  BandwidthThrottle& operator=(const BandwidthThrottle&) = delete;

  // 0 means no maximum.
  std::uint64_t maxBandwidthPerSecond() const;
  void setMaxBandwidthPerSecond(std::uint64_t bytes);
  void incrementBandwidthUsedInLastSecond(std::uint64_t bytes);
  std::uint64_t bandwidthUsedInLastSecond() const;
  // On the cellular network with cellular-only throttling, or a maximum without it.
  bool isBandwidthThrottled() const;
  std::uint64_t averageBandwidthUsedPerSecond() const;
  // The maximum minus the bytes used in the current window (negative once over budget).
  std::int64_t allowanceThisSecond() const;

  // Closes the window when it has ended and, when requests are throttled and the window went over its
  // maximum, sets the wake-up time past the end of the window in proportion to the excess.
  void measureBandwidthUsage();
  // Closes the current window now: its bytes join the history and a new one-second window begins.
  void recordBandwidthUsage();
  // How many body bytes an upload may read now (a quarter of the maximum, less near the end of the
  // budget, 0 once it is spent); sets the wake-up time to the end of the window when nothing is left.
  std::uint64_t maxUploadReadLength();

  // The end of the current window, the wake-up time, and the past windows (oldest first).
  std::optional<double> measurementDate() const;
  std::optional<double> wakeUpTime() const;
  std::vector<std::uint64_t> usageHistory() const;

  // Cellular-only throttling: on with the cellular limit, or everything off (no maximum either).
  void setShouldThrottleBandwidthForWWAN(bool throttle);
  void throttleBandwidthForWWANUsingLimit(std::uint64_t limit);
  bool isOnCellularNetwork() const;
  bool throttlesOnlyOnCellularNetwork() const;
  // Reachability change: whether the internet connection now goes over the cellular network.
  void reachabilityChanged();
  static bool isNetworkReachableViaWWAN();

  // Back to no maximum, no dates, an empty history and both flags clear (tests).
  void reset();

 private:
  bool throttledLocked() const;
  // Closes the current window; the lock is held.
  void recordBandwidthUsageLocked(double now);
  void registerForNetworkReachabilityNotifications();
  void unsubscribeFromNetworkReachabilityNotifications();

  mutable std::mutex mutex_;
  std::uint64_t maxBandwidthPerSecond_ = 0;
  std::uint64_t bandwidthUsedInLastSecond_ = 0;
  std::optional<double> measurementDate_;
  std::optional<double> wakeUpTime_;
  std::deque<std::uint64_t> history_;
  std::uint64_t averageBandwidthUsedPerSecond_ = 0;
  bool onCellular_ = false;
  bool cellularOnly_ = false;

  // The internet-connection monitor that runs while changes are observed.
  std::mutex reachabilityMutex_;
  std::shared_ptr<Reachability> monitor_;
  platform::foundation::NotificationCenter::Token observation_ = 0;
};

}  // namespace veltrin
