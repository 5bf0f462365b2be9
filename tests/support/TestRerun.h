#pragma once
// A test that needs a process started as a person starts the program (an environment of its own, read by
// main before anything else) runs itself again in a child: this test program, this test only.
#include <string>
#include <vector>

namespace veltrin::testing {

struct TestRerun {
  bool ended = false;  // false: still running after the wait, and killed
  int status = -1;     // the exit status, or 128 + the signal
  std::string output;  // stdout and stderr
};

// Runs the current test in a child whose whole environment is `environment` ("NAME=value" entries),
// in a process group of its own, waiting at most `seconds` for it to end.
TestRerun rerunCurrentTest(const std::vector<std::string>& environment, const std::string& logFile,
                           double seconds = 120);

}  // namespace veltrin::testing
