#pragma once
// A test's other process (a writer killed half way, a second copy of the program on the same data home): this
// test program started again, by exec, to play one role from its start, with no thread but its own. A child
// forked from a test and left to run the test's code inherits the locks the test's other threads held at the
// fork (the allocator's, the database's) and can wait on one for ever.
#include <sys/types.h>

#include <string>
#include <vector>

namespace veltrin::testing {

class ChildRole {
 public:
  // Registers a role under `name` (a static object in the test program's own sources). `play` runs in the
  // child in place of the tests; what it returns is the child's exit status.
  ChildRole(const char* name, int (*play)());

  // For main, before anything else starts: whether `argv` asks for a role, and playing it.
  static bool asked(int argc, char** argv);
  static int play(int argc, char** argv);

  // Starts this program playing `name`, with `variables` ("NAME=value") set over the environment and
  // `descriptor`, when one is given, at descriptor 3. It is killed when the calling thread ends, so it never
  // outlives the test. The child's pid, or -1.
  static pid_t start(const std::string& name, const std::vector<std::string>& variables = {}, int descriptor = -1);
  // The descriptor a role finds the one it was handed at.
  static constexpr int kDescriptor = 3;

  // How a role's run ended: its exit status (128 + the signal that ended it; -1 when it did not end within the
  // bound) and what it wrote to the descriptor it was handed (a pipe here), in order.
  struct Ending {
    int status = -1;
    std::string told;
  };
  // Plays `name` in a child handed a pipe, and waits at most `seconds` for it to end.
  static Ending playToItsEnd(const std::string& name, double seconds);
};

}  // namespace veltrin::testing
