#pragma once
// The draft saves running on workers, counted so that quitting can wait for them: a save cut off by the
// end of the process would lose the draft the composer was closed for. The wait is bounded, and so are
// the saves within it: past the first part of the wait a save stops waiting for a busy file and stops
// between photos, writes nothing, and answers that the draft was not stored.
#include <functional>

namespace veltrin {

class DraftSaves {
 public:
  // At most this much of a quit's wait is left for the saves to let go once they have given up.
  static constexpr double kLettingGoSeconds = 2;

  // Runs `save` on a worker; the task it returns then runs on the main loop.
  static void start(std::function<std::function<void()>()> save);
  // Waits up to `seconds` for every save in flight to finish; true when none is left. The saves give up
  // at `seconds` less the time left for letting go (at most half the wait).
  static bool waitForAll(double seconds);
  // true once a save must give up: a quit's wait is running out. Any thread.
  static bool givingUp();
};

}  // namespace veltrin
