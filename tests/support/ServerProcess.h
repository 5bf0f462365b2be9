#pragma once
// A server program run for a test: started with fork/exec (its output into a log file), waited for until
// it accepts connections on a loopback port, and stopped with SIGTERM (SIGKILL if it lingers). The
// process itself is a LoopbackProcess; this is its form for an argument list that starts with the path.
#include <string>
#include <vector>

#include "support/LoopbackProcess.h"

namespace veltrin::testing {

class ServerProcess {
 public:
  ServerProcess() = default;

  // Starts `arguments[0]` (a path) with the rest as its arguments; false with a reason when it cannot.
  bool start(const std::vector<std::string>& arguments, const std::string& logPath, std::string* error);
  // Waits (real time) until 127.0.0.1:`port` accepts a connection; false when the program ends or time passes.
  bool waitForPort(int port, double seconds, std::string* error);
  void stop() { process_.stop(); }
  bool isRunning() const { return process_.running(); }

  // A loopback port nobody listens on right now.
  static int freePort();
  // Whether `path` exists and can be executed.
  static bool canExecute(const std::string& path);
  // A new empty folder under the system's temporary folder.
  static std::string makeTemporaryFolder(const std::string& prefix);
  static std::string readFile(const std::string& path);

 private:
  LoopbackProcess process_;
};

}  // namespace veltrin::testing
