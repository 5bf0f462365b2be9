#pragma once
// Writes out and closes the shared settings store; the next use opens the file of the data home current then.
// For a test that points the data home elsewhere.
#include <cstdio>

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin::testing {

inline void resetStandardUserDefaults() {
  // An operation of a released queue (a closed sign-in sheet's exchange) may still read the store through
  // the reference it was handed: it ends before the store goes.
  if (!platform::foundation::OperationQueue::waitForReleasedQueues(30))
    std::fprintf(stderr, "resetStandardUserDefaults: an operation of a released queue still runs as the store goes\n");
  platform::foundation::UserDefaults::setStandardUserDefaults(nullptr);
}

}  // namespace veltrin::testing
