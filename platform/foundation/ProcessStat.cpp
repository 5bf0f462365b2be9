/*
 * Reads a process's stat text and splits it into the name and the blank-separated fields after it;
 * lookups then turn the kernel's field numbers into list positions.
 */
#include "platform/foundation/ProcessStat.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform::foundation {

std::optional<ProcessStat> ProcessStat::of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return std::nullopt;
  return parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

std::optional<ProcessStat> ProcessStat::parse(const std::string& text) {
  // The first '(' and the last ')' enclose the name: "7 (a) b) S 1" gives "a) b".
  const auto open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  ProcessStat stat;
  stat.name_ = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 1));
  for (std::string field; rest >> field;) stat.fields_.push_back(field);
  if (stat.fields_.empty()) return std::nullopt;
  return stat;
}

std::string ProcessStat::field(int number) const {
  // The list starts at the state, so field 4 is at index 1.
  const int index = number - kState;
  return index >= 0 && index < int(fields_.size()) ? fields_[std::size_t(index)] : std::string();
}

// A missing field is empty text, which `atol` reads as 0.
pid_t ProcessStat::parent() const { return pid_t(std::atol(field(kParent).c_str())); }

}  // namespace platform::foundation
