#include "support/CTestRun.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace veltrin::testing {

namespace {

// The fields of /proc/PID/stat after the command name, which may hold spaces and parentheses: the state
// first, then the parent's pid; the start time is the twentieth.
std::vector<std::string> statFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const auto close = stat.rfind(") ");
  if (close == std::string::npos) return {};
  std::istringstream rest(stat.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

std::string CTestRun::idOf(pid_t pid) {
  const auto fields = statFields(pid);
  return fields.size() > 19 ? std::to_string(pid) + "-" + fields[19] : "";
}

std::string CTestRun::above(pid_t pid) {
  for (int steps = 0; pid > 1 && steps < 4096; ++steps) {
    const auto fields = statFields(pid);
    if (fields.size() < 2) return "";
    pid = std::stoi(fields[1]);
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name == "ctest") return idOf(pid);
  }
  return "";
}

}  // namespace veltrin::testing
