#pragma once
// A server program run for a test: started with fork/exec (its output into a log file), waited for until
// it listens on its loopback ports itself, and stopped with SIGTERM (SIGKILL if it lingers). The process
// itself is a LoopbackProcess; this is its form for an argument list that starts with the path.
#include <string>
#include <vector>

#include "support/LoopbackProcess.h"

namespace veltrin::testing {

class ServerProcess {
 public:
  ServerProcess() = default;

  // Starts `arguments[0]` (a path) with the rest as its arguments; false with a reason when it cannot.
  bool start(const std::vector<std::string>& arguments, const std::string& logPath, std::string* error);
  // Runs `program` (a path) on `portCount` loopback ports it must be told: `prepare` is handed each try's
  // ports and returns the arguments (LoopbackProcess::startOnFreePorts).
  bool startOnFreePorts(const std::string& program, int portCount, const LoopbackProcess::Preparation& prepare, double seconds,
                        const std::string& logPath, std::string* error);
  // Waits (real time) until the program itself listens on 127.0.0.1:`port`; false when it ends, another
  // process listens there, or time passes.
  bool waitForPort(int port, double seconds, std::string* error);
  void stop() { process_.stop(); }
  bool isRunning() const { return process_.running(); }

  // Whether `path` exists and can be executed.
  static bool canExecute(const std::string& path);
  // A new empty folder under the system's temporary folder.
  static std::string makeTemporaryFolder(const std::string& prefix);
  static std::string readFile(const std::string& path);

 private:
  LoopbackProcess process_;
};

}  // namespace veltrin::testing
