#pragma once
// Virtual time for one test: the clock stands still at a fixed start until advance() moves it, and the
// calling thread is the main thread. On destruction the main loop's leftover work is dropped (so nothing
// a case scheduled runs in the next one) and real time returns.
#include <functional>

namespace veltrin::testing {

class VirtualClock {
 public:
  explicit VirtualClock(double start = 0);
  ~VirtualClock();
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  // Moves time forward, firing on the main loop whatever falls due.
  void advance(double seconds);
  double now() const;
  // Runs the main loop's posted work (and ready sources) until `done()` or `timeoutSeconds` of real time.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10);
};

}  // namespace veltrin::testing
