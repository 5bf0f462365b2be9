#include "Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "RunLoop.h"
#include "RunLoopImpl.h"

namespace platform::foundation {

namespace {

constexpr double kDefaultVirtualStart = 1767225600.0;  // 2026-01-01T00:00:00Z

std::atomic<bool> virtualMode{false};
std::atomic<double> virtualTime{kDefaultVirtualStart};

double realMonotonic() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Pending work keeps its remaining delay across a switch between real and virtual time.
void rebaseLoops(double monotonicBefore) {
  double delta = Clock::monotonic() - monotonicBefore;
  if (delta == 0) return;
  RunLoop::Impl::forEachLoop([delta](RunLoop& loop) {
    loop.impl().shiftDueTimes(delta);
    loop.wakeUp();
  });
}

}  // namespace

double Clock::now() {
  if (virtualMode) return virtualTime;
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double Clock::monotonic() {
  if (virtualMode) return virtualTime;
  return realMonotonic();
}

void Clock::useVirtualTime(double start) {
  double before = monotonic();
  virtualTime = start == 0 ? kDefaultVirtualStart : start;
  virtualMode = true;
  rebaseLoops(before);
}

void Clock::useRealTime() {
  if (!virtualMode) return;
  double before = monotonic();
  virtualMode = false;
  rebaseLoops(before);
}

bool Clock::isVirtual() { return virtualMode; }

void Clock::advance(double seconds) {
  if (!virtualMode) return;
  RunLoop& mainLoop = RunLoop::main();
  RunLoop::Impl& impl = mainLoop.impl();
  double target = virtualTime + std::max(0.0, seconds);
  impl.drainPosted();
  // One item at a time, so work that callbacks schedule inside the window fires in its place.
  while (auto next = impl.nextDue()) {
    if (*next > target) break;
    virtualTime = std::max(virtualTime.load(), *next);
    impl.fireNextDue(virtualTime);
    impl.drainPosted();
  }
  virtualTime = target;
  impl.drainPosted();
  auto released = std::move(impl.releaseFrames.front());
  impl.releaseFrames.front().clear();
  // Other threads' loops look at the new time on their next turn.
  RunLoop::Impl::forEachLoop([&mainLoop](RunLoop& loop) {
    if (&loop != &mainLoop) loop.wakeUp();
  });
}

}  // namespace platform::foundation
