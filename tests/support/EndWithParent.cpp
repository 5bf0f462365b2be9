/*
 * Asks for the signal before checking the parent, so a parent ending between the two calls is
 * still noticed.
 */
#include "EndWithParent.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace veltrin::testing {

void endWithParent(pid_t parent, int signal) {
  ::prctl(PR_SET_PDEATHSIG, signal);
  if (::getppid() != parent) ::_exit(127);
}

}  // namespace veltrin::testing
