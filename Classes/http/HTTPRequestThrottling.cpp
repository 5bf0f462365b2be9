// Bandwidth of all requests: every request counts what it reads and sends against the shared budget
// (BandwidthThrottle) and, while requests are throttled, pauses its read stream until the budget's
// wake-up time and reads its body in slices the budget allows.
#include "BandwidthThrottle.h"
#include "HTTPRequest.h"
#include "platform/foundation/Clock.h"

namespace veltrin {

bool HTTPRequest::isBandwidthThrottled() { return BandwidthThrottle::shared().isBandwidthThrottled(); }

void HTTPRequest::incrementBandwidthUsedInLastSecond(std::uint64_t bytes) {
  BandwidthThrottle::shared().incrementBandwidthUsedInLastSecond(bytes);
}

std::uint64_t HTTPRequest::maxUploadReadLength() { return BandwidthThrottle::shared().maxUploadReadLength(); }

std::int64_t HTTPRequest::bandwidthAllowanceThisSecond() { return BandwidthThrottle::shared().allowanceThisSecond(); }

std::uint64_t HTTPRequest::maxBandwidthPerSecond() { return BandwidthThrottle::shared().maxBandwidthPerSecond(); }

std::optional<double> HTTPRequest::bandwidthWakeUpTime() const { return BandwidthThrottle::shared().wakeUpTime(); }

void HTTPRequest::performThrottling() {
  if (!readStream()) return;
  auto& throttle = BandwidthThrottle::shared();
  throttle.measureBandwidthUsage();
  if (!throttle.isBandwidthThrottled()) {
    if (!readStreamIsScheduled_) scheduleReadStream();
    return;
  }
  auto wakeUp = throttle.wakeUpTime();
  if (!wakeUp) return;
  if (*wakeUp > platform::foundation::Clock::now()) {
    if (readStreamIsScheduled_) unscheduleReadStream();
  } else if (!readStreamIsScheduled_) {
    scheduleReadStream();
  }
}

}  // namespace veltrin
