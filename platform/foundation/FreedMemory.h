#pragma once
// What a thread freed is kept by the allocator for a while, to be reused by its next work; a thread that has
// gone quiet hands it back to the system instead.

namespace platform::foundation {

class FreedMemory {
 public:
  // Hands back what the calling thread (and, on the main thread, threads that have ended) freed and the
  // allocator still keeps. Does nothing where the program links no allocator of its own.
  static void handBack();
};

// When a thread that turns over and over (the window's main loop) hands back: once after each stretch of work,
// when it has been quiet a while; and at the longest every kMostSeconds while it does a little now and then (a
// blinking caret never lets it fall quiet for long).
class FreedMemoryHandBack {
 public:
  static constexpr double kQuietSeconds = 2;
  static constexpr double kMostSeconds = 30;

  // One turn of the loop at `now` (seconds on any steady clock); `busy` when it did something. Whether to hand
  // back now.
  bool turn(double now, bool busy);

 private:
  bool workSince_ = false;
  double lastBusy_ = 0;
  double lastHandBack_ = 0;
};

}  // namespace platform::foundation
