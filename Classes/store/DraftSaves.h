#pragma once
// The draft saves running on workers, counted so that quitting can wait for them: a save cut off by the
// end of the process would lose the draft the composer was closed for.
#include <functional>

namespace veltrin {

class DraftSaves {
 public:
  // Runs `save` on a worker; the task it returns then runs on the main loop.
  static void start(std::function<std::function<void()>()> save);
  // Waits up to `seconds` for every save in flight to finish; true when none is left.
  static bool waitForAll(double seconds);
};

}  // namespace veltrin
