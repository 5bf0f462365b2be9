/*
 * Names a process by its pid and start time, and climbs through the parents that /proc gives to
 * find the nearest ctest above it.
 */
#include "support/CTestRun.h"

#include <fstream>

#include "platform/foundation/ProcessStat.h"

namespace veltrin::testing {

using platform::foundation::ProcessStat;

std::string CTestRun::idOf(pid_t pid) {
  const auto stat = ProcessStat::of(pid);
  const std::string started = stat ? stat->field(ProcessStat::kStartTime) : std::string();
  return started.empty() ? "" : std::to_string(pid) + "-" + started;
}

std::string CTestRun::above(pid_t pid) {
  // The climb ends at pid 1, and the step limit ends it even if the parents change while they are
  // read.
  for (int steps = 0; pid > 1 && steps < 4096; ++steps) {
    const auto stat = ProcessStat::of(pid);
    if (!stat || stat->field(ProcessStat::kParent).empty()) return "";
    pid = stat->parent();
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name == "ctest") return idOf(pid);
  }
  return "";
}

}  // namespace veltrin::testing
