#pragma once
// A fresh folder for what a test writes (a service's data), below the build's test homes: inside the test
// program's own folder there (tests/support/env), where the suite's checks look and which the next run's
// set-up clears when a killed program could not remove it. In the temporary folder, what a program killed by
// CTest's time limit made would stay for good.
#include <string>

namespace veltrin::testing {

// "<own folder>/<prefix>-XXXXXX", made; empty when it could not be made.
std::string makeTestHomeFolder(const std::string& prefix);

}  // namespace veltrin::testing
