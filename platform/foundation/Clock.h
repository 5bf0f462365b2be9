#pragma once
// The time every part of the system asks for "now". In virtual mode (tests) time stands still until
// advance() moves it; every timer and delayed perform of the main run loop that falls due fires then,
// in time order, on the calling (main) thread.
namespace platform::foundation {

class Clock {
 public:
  // Seconds since 1970-01-01T00:00:00Z: the real time, or the virtual time in virtual mode.
  static double now();
  // Monotonic seconds for time-outs: real monotonic time, or the virtual time in virtual mode.
  static double monotonic();

  // Switches to virtual time starting at `start` (seconds since 1970); 0 means a fixed default
  // (2026-01-01T00:00:00Z) so tests are repeatable.
  static void useVirtualTime(double start = 0);
  static void useRealTime();
  static bool isVirtual();

  // Virtual mode only: moves time forward by `seconds` in steps, firing on the main run loop every
  // timer and delayed perform that falls due (including those scheduled by callbacks during the advance),
  // in time order, with now() equal to each one's due time while it runs. Posted (next-turn) work is run too.
  static void advance(double seconds);
};

}  // namespace platform::foundation
