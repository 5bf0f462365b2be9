#pragma once
// For a child between fork and exec (async-signal-safe calls only): the child is sent `signal` as soon as the
// thread that forked it ends, so nothing a test starts outlives the test however the test ends (passed,
// failed, ended early, or killed by CTest's time limit, which sends SIGKILL to the test alone). Fork from a
// thread that lives as long as the child should: the signal comes when that thread ends, not the process.
#include <sys/types.h>

namespace veltrin::testing {

// `parent` is the forking process's pid, read before the fork: when it has already gone, the child ends at
// once (the signal would never come).
void endWithParent(pid_t parent, int signal);

}  // namespace veltrin::testing
