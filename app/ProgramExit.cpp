/*
 * Waits a limited time for running threads, then either returns the status or ends the process on
 * the spot.
 */
#include "ProgramExit.h"

#include <cstdlib>
#include <ostream>

#include "platform/foundation/ProgramEnd.h"

namespace veltrin {

int ProgramExit::finish(int status, bool report, std::ostream& out, std::ostream& err, double waitSeconds) {
  using platform::foundation::ProgramEnd;
  if (ProgramEnd::waitForThreads(waitSeconds)) {
    if (report) out << "threads ended" << std::endl;
    return status;
  }
  err << ProgramEnd::threadsRunning() << " of the program's threads still ran " << waitSeconds
      << " s after it ended; it ends without taking down what they use" << std::endl;
  // _Exit flushes no streams and runs no destructors, so buffered output must go now.
  out.flush();
  std::_Exit(status);
}

}  // namespace veltrin
