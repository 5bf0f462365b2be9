#pragma once
// The program's exit once its run has returned. The work under way on the program's own threads was broken
// off as it terminated; the exit waits, at most `kWaitSeconds`, for those threads to end (ProgramEnd) before
// the program's objects and statics go. One that still runs then may yet read the settings, cookies or
// sessions: the exit says so and ends the process at once, taking nothing down under it.
#include <iosfwd>

namespace veltrin {

class ProgramExit {
 public:
  static constexpr double kWaitSeconds = 0.5;

  // Returns `status` for `main` to return once every thread has ended, telling `out` so when `report`
  // (--report-pages); otherwise tells `err` and ends the process here with `status`.
  static int finish(int status, bool report, std::ostream& out, std::ostream& err, double waitSeconds = kWaitSeconds);
};

}  // namespace veltrin
