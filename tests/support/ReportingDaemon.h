#pragma once
// A daemon that says where it can be reached by writing one line to a descriptor it is handed (a bus
// address, a display number): started in its own process group with its output discarded, its line read
// through a pipe within a deadline, and stopped (SIGTERM, then SIGKILL) with its whole group. It is sent
// SIGTERM when the thread that started it ends, so it never outlives its test.
#include <sys/types.h>

#include <string>
#include <vector>

namespace veltrin::testing {

class ReportingDaemon {
 public:
  // Written inside an argument, stands for the number of the descriptor the daemon reports on.
  static constexpr const char* kDescriptor = "{fd}";

  ReportingDaemon() = default;
  ~ReportingDaemon();
  ReportingDaemon(const ReportingDaemon&) = delete;
  ReportingDaemon& operator=(const ReportingDaemon&) = delete;

  // Runs `program` (named `name` to itself) with `arguments`; the line it reports, without its line end, or
  // "" (with `error` set and the daemon stopped) when it reports nothing within `seconds`.
  std::string start(const std::string& program, const std::string& name, const std::vector<std::string>& arguments,
                    double seconds, std::string* error);
  void stop();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }  // -1 when not running

 private:
  static constexpr int kReportOn = 3;
  pid_t pid_ = -1;
};

}  // namespace veltrin::testing
