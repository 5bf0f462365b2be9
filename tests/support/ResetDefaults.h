#pragma once
// Writes out and closes the shared settings store; the next use opens the file of the data home current then.
// For a test that points the data home elsewhere, once no other thread may still read the store.
#include "platform/foundation/UserDefaults.h"

namespace veltrin::testing {

inline void resetStandardUserDefaults() { platform::foundation::UserDefaults::setStandardUserDefaults(nullptr); }

}  // namespace veltrin::testing
