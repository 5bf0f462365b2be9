#pragma once
// What the kernel tells of a process in /proc/<pid>/stat: "pid (name) state parent ...". The name may hold
// blanks and parentheses, so it runs to the last ')'; the fields are numbered as the kernel's manual numbers
// them (3 the state, 4 the parent's pid, 22 the start time in clock ticks since boot).
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class ProcessStat {
 public:
  static constexpr int kState = 3;
  static constexpr int kParent = 4;
  static constexpr int kStartTime = 22;

  // Process `pid`'s, as it is now; none once it has gone (or its stat cannot be read).
  static std::optional<ProcessStat> of(pid_t pid);
  // Parsed from a stat's text; none when it is not one.
  static std::optional<ProcessStat> parse(const std::string& text);

  const std::string& name() const { return name_; }
  // Field `number` (3 and on); empty when the stat has no such field.
  std::string field(int number) const;
  pid_t parent() const;

 private:
  std::string name_;
  std::vector<std::string> fields_;  // from field 3 on
};

}  // namespace platform::foundation
