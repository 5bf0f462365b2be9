#pragma once
// Waiting for another process's effect (a log line, a file, a port): poll until it shows or a deadline of
// real time passes. Servers write their logs after they have answered, so a single look races them.
#include <functional>

namespace veltrin::testing {

// Polls `done` every few milliseconds; true as soon as it holds, false once `seconds` have passed.
bool waitUntil(const std::function<bool()>& done, double seconds = 10);

}  // namespace veltrin::testing
