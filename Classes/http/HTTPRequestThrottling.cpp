// Bandwidth of all requests. No maximum is set anywhere, so nothing is throttled: a request's stream is
// always scheduled, reads take the full buffer and body reads the full length.
#include <limits>

#include "HTTPRequest.h"

namespace veltrin {

bool HTTPRequest::isBandwidthThrottled() { return false; }

void HTTPRequest::incrementBandwidthUsedInLastSecond(std::uint64_t /*bytes*/) {}

std::uint64_t HTTPRequest::maxUploadReadLength() { return 0; }

std::int64_t HTTPRequest::bandwidthAllowanceThisSecond() { return std::numeric_limits<std::int64_t>::max(); }

std::uint64_t HTTPRequest::maxBandwidthPerSecond() { return 0; }

std::optional<double> HTTPRequest::bandwidthWakeUpTime() const { return std::nullopt; }

void HTTPRequest::performThrottling() {
  if (!readStream()) return;
  if (!readStreamIsScheduled_) scheduleReadStream();
}

}  // namespace veltrin
