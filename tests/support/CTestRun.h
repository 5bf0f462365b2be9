#pragma once
// The CTest run a test's process belongs to, named by the ctest process's pid and start time (a later process
// may be given the same pid). Every test program hands it down in its environment, so that the suite's
// leftover-process check (env/leftover-processes, which reads it the same way) ends only what its own run's
// tests started, also once they have lost their parent, and leaves a test program run by hand alone.
#include <sys/types.h>

#include <string>

namespace veltrin::testing {

class CTestRun {
 public:
  static constexpr const char* kVariable = "VELTRIN_TEST_RUN";

  // "PID-START" of the process `pid`; empty once it has gone.
  static std::string idOf(pid_t pid);
  // The id of the nearest process named ctest among the ancestors of `pid`; empty when it runs under none.
  static std::string above(pid_t pid);
};

}  // namespace veltrin::testing
