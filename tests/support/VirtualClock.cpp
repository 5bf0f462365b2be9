/*
 * Puts the process-wide clock and main loop into a test state and back. The object holds nothing
 * itself, so only one should be alive at a time.
 */
#include "support/VirtualClock.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin::testing {

using platform::foundation::Clock;
using platform::foundation::RunLoop;

VirtualClock::VirtualClock(double start) {
  RunLoop::makeMainThread();
  RunLoop::main().discardPendingWork();
  Clock::useVirtualTime(start);
}

// Pending work is dropped before real time returns, so nothing timed against the virtual clock is
// left to meet the real one.
VirtualClock::~VirtualClock() {
  RunLoop::main().discardPendingWork();
  Clock::useRealTime();
}

void VirtualClock::advance(double seconds) { Clock::advance(seconds); }

double VirtualClock::now() const { return Clock::now(); }

bool VirtualClock::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  return RunLoop::main().runUntil(done, timeoutSeconds);
}

}  // namespace veltrin::testing
