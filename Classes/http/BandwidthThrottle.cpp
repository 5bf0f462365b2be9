/*
 * Counts bytes into a one-second window, closes that window into a history with an average, and
 * derives from both when throttled work should resume. Readers report bytes through
 * incrementBandwidthUsedInLastSecond, measureBandwidthUsage closes a window that has ended, and
 * wakeUpTime tells how long to pause. Budget state sits behind mutex_, while the reachability
 * subscription has its own lock, and no method here holds both at once. Methods ending in Locked
 * expect mutex_ to be held already, because it is not recursive.
 */
#include "BandwidthThrottle.h"

#include <numeric>

#include "Reachability.h"
#include "platform/foundation/Clock.h"

namespace veltrin {

using platform::foundation::Clock;

BandwidthThrottle& BandwidthThrottle::shared() {
  // Never destroyed: requests on other threads may still count bytes while the process exits.
  static auto* throttle = new BandwidthThrottle();
  return *throttle;
}

// The observer captures a bare this pointer, so it has to be removed before the object goes away.
BandwidthThrottle::~BandwidthThrottle() { unsubscribeFromNetworkReachabilityNotifications(); }

std::uint64_t BandwidthThrottle::maxBandwidthPerSecond() const {
  std::lock_guard lock(mutex_);
  return maxBandwidthPerSecond_;
}

// The cellular-only flag is left as it is: while that flag is set, a new maximum throttles
// requests only on the cellular network.
void BandwidthThrottle::setMaxBandwidthPerSecond(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  maxBandwidthPerSecond_ = bytes;
}

// Bytes that arrive after the window has ended but before it is closed still count towards the old
// window.
void BandwidthThrottle::incrementBandwidthUsedInLastSecond(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  bandwidthUsedInLastSecond_ += bytes;
}

std::uint64_t BandwidthThrottle::bandwidthUsedInLastSecond() const {
  std::lock_guard lock(mutex_);
  return bandwidthUsedInLastSecond_;
}

// Being on cellular is enough for true even when the maximum is 0, so callers that divide by the
// maximum must test it separately.
bool BandwidthThrottle::throttledLocked() const {
  return onCellular_ || (!cellularOnly_ && maxBandwidthPerSecond_ > 0);
}

bool BandwidthThrottle::isBandwidthThrottled() const {
  std::lock_guard lock(mutex_);
  return throttledLocked();
}

std::uint64_t BandwidthThrottle::averageBandwidthUsedPerSecond() const {
  std::lock_guard lock(mutex_);
  return averageBandwidthUsedPerSecond_;
}

std::int64_t BandwidthThrottle::allowanceThisSecond() const {
  std::lock_guard lock(mutex_);
  // Both operands become signed before the subtraction; unsigned arithmetic would wrap to a huge
  // allowance once the window is over budget.
  return static_cast<std::int64_t>(maxBandwidthPerSecond_) - static_cast<std::int64_t>(bandwidthUsedInLastSecond_);
}

void BandwidthThrottle::recordBandwidthUsageLocked(double now) {
  // A window without traffic discards the past, so after an idle second the average restarts from
  // a single 0.
  if (bandwidthUsedInLastSecond_ == 0) {
    history_.clear();
  } else {
    // Windows that ended while nothing was measured are as stale as their distance from now.
    double secondsUntilDate = measurementDate_ ? *measurementDate_ - now : 0;
    // One entry goes for each second, or part of one, since the window ended: 2.5 seconds late
    // gives -2.5, and three entries are dropped before the value reaches 0.5. The size test trims
    // to five before the append, so up to six entries can be held afterwards.
    while ((secondsUntilDate < 0 || history_.size() > kHistoryLength) && !history_.empty()) {
      history_.pop_front();
      secondsUntilDate += 1;
    }
  }
  history_.push_back(bandwidthUsedInLastSecond_);
  measurementDate_ = now + 1.0;
  bandwidthUsedInLastSecond_ = 0;
  std::uint64_t sum = std::accumulate(history_.begin(), history_.end(), std::uint64_t{0});
  // The append above guarantees at least one entry, so the divisor is not zero.
  averageBandwidthUsedPerSecond_ = sum / history_.size();
}

void BandwidthThrottle::recordBandwidthUsage() {
  std::lock_guard lock(mutex_);
  recordBandwidthUsageLocked(Clock::now());
}

void BandwidthThrottle::measureBandwidthUsage() {
  std::lock_guard lock(mutex_);
  double now = Clock::now();
  // Closing a window zeroes its byte count, so the test below can succeed only for a window that
  // is still open. This step also gives measurementDate_ a value before it is dereferenced.
  if (!measurementDate_ || *measurementDate_ < now) recordBandwidthUsageLocked(now);
  if (throttledLocked() && maxBandwidthPerSecond_ > 0 && bandwidthUsedInLastSecond_ > maxBandwidthPerSecond_) {
    double excess = static_cast<double>(bandwidthUsedInLastSecond_ - maxBandwidthPerSecond_);
    // With a maximum of 14800 and 22200 bytes used, the excess is 7400, so the wake-up time lies
    // 0.5 seconds after the window's end.
    wakeUpTime_ = *measurementDate_ + excess / static_cast<double>(maxBandwidthPerSecond_);
  }
}

// Nothing is reserved here; the bytes must be counted separately once they are sent. With no
// maximum the result is also 0, which then does not mean a spent budget.
std::uint64_t BandwidthThrottle::maxUploadReadLength() {
  std::lock_guard lock(mutex_);
  std::uint64_t allowance = maxBandwidthPerSecond_ / 4;
  if (maxBandwidthPerSecond_ > 0 && bandwidthUsedInLastSecond_ + allowance > maxBandwidthPerSecond_) {
    // With a maximum of 14800 the quarter is 3700; after 12000 used bytes that would overshoot, so
    // 2800 is returned. The comparison keeps the unsigned subtraction from wrapping.
    allowance = bandwidthUsedInLastSecond_ < maxBandwidthPerSecond_ ? maxBandwidthPerSecond_ - bandwidthUsedInLastSecond_
                                                                    : 0;
  }
  if (allowance == 0 || !measurementDate_ || *measurementDate_ < Clock::now()) wakeUpTime_ = measurementDate_;
  return allowance;
}

std::optional<double> BandwidthThrottle::measurementDate() const {
  std::lock_guard lock(mutex_);
  return measurementDate_;
}

std::optional<double> BandwidthThrottle::wakeUpTime() const {
  std::lock_guard lock(mutex_);
  return wakeUpTime_;
}

std::vector<std::uint64_t> BandwidthThrottle::usageHistory() const {
  std::lock_guard lock(mutex_);
  return {history_.begin(), history_.end()};
}

void BandwidthThrottle::setShouldThrottleBandwidthForWWAN(bool throttle) {
  if (throttle) {
    throttleBandwidthForWWANUsingLimit(kWWANBandwidthLimit);
    return;
  }
  // Unsubscribing comes first so that a later notification does not set onCellular_ again after it
  // is cleared.
  unsubscribeFromNetworkReachabilityNotifications();
  std::lock_guard lock(mutex_);
  maxBandwidthPerSecond_ = 0;
  onCellular_ = false;
  cellularOnly_ = false;
}

// The inner scope releases mutex_ before reachabilityChanged takes it again. That direct call is
// needed because notifications report changes, not the network state at the time of subscribing.
void BandwidthThrottle::throttleBandwidthForWWANUsingLimit(std::uint64_t limit) {
  {
    std::lock_guard lock(mutex_);
    cellularOnly_ = true;
    maxBandwidthPerSecond_ = limit;
  }
  registerForNetworkReachabilityNotifications();
  reachabilityChanged();
}

bool BandwidthThrottle::isOnCellularNetwork() const {
  std::lock_guard lock(mutex_);
  return onCellular_;
}

bool BandwidthThrottle::throttlesOnlyOnCellularNetwork() const {
  std::lock_guard lock(mutex_);
  return cellularOnly_;
}

void BandwidthThrottle::reachabilityChanged() {
  // The network is queried before locking, so byte counting on other threads does not wait for the
  // lookup.
  bool cellular = isNetworkReachableViaWWAN();
  std::lock_guard lock(mutex_);
  onCellular_ = cellular;
}

bool BandwidthThrottle::isNetworkReachableViaWWAN() {
  auto monitor = Reachability::reachabilityForInternetConnection();
  return monitor && monitor->currentReachabilityStatus() == Reachability::ReachableViaWWAN;
}

void BandwidthThrottle::registerForNetworkReachabilityNotifications() {
  std::lock_guard lock(reachabilityMutex_);
  // A token of 0 means not subscribed, so repeated calls keep a single observer and start the
  // monitor once.
  if (observation_ != 0) return;
  monitor_ = Reachability::reachabilityForInternetConnection();
  if (monitor_) monitor_->startNotifer();
  observation_ = platform::foundation::NotificationCenter::defaultCenter().addObserver(
      Reachability::kNetworkReachabilityChangedNotification, nullptr,
      [this](const platform::foundation::Notification&) { reachabilityChanged(); });
}

void BandwidthThrottle::unsubscribeFromNetworkReachabilityNotifications() {
  std::lock_guard lock(reachabilityMutex_);
  if (observation_ != 0) platform::foundation::NotificationCenter::defaultCenter().removeObserver(observation_);
  observation_ = 0;
  if (monitor_) monitor_->stopNotifer();
  monitor_.reset();
}

void BandwidthThrottle::reset() {
  unsubscribeFromNetworkReachabilityNotifications();
  std::lock_guard lock(mutex_);
  maxBandwidthPerSecond_ = 0;
  bandwidthUsedInLastSecond_ = 0;
  measurementDate_.reset();
  wakeUpTime_.reset();
  history_.clear();
  averageBandwidthUsedPerSecond_ = 0;
  onCellular_ = false;
  cellularOnly_ = false;
}

}  // namespace veltrin
