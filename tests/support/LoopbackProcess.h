#pragma once
// A server program started for a test (nginx, squid): runs it with its arguments, waits until it accepts
// connections on its loopback port, and stops it (SIGTERM, then SIGKILL) by its process id when destroyed.
#include <sys/types.h>

#include <string>
#include <vector>

namespace veltrin::testing {

class LoopbackProcess {
 public:
  LoopbackProcess() = default;
  ~LoopbackProcess();
  LoopbackProcess(const LoopbackProcess&) = delete;
  LoopbackProcess& operator=(const LoopbackProcess&) = delete;

  // Starts `program`; false (with `error` set) when it does not come up on `port` within `seconds`.
  bool start(const std::string& program, const std::vector<std::string>& arguments, int port, double seconds,
             const std::string& outputFile, std::string* error);
  // The two halves of start(), for a program that listens on more than one port: run it (its output into
  // `outputFile`) without waiting, then wait (real time, bounded) until 127.0.0.1:`port` accepts a
  // connection. False with a reason (and the program's output) when it cannot
  // start, ends, or time runs out.
  bool launch(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputFile,
              std::string* error);
  bool waitForPort(int port, double seconds, std::string* error);
  void stop();
  bool running() const { return pid_ > 0; }

  // A loopback port that is free now.
  static int freePort();
  // The program's path when it is installed (the given path, else a search of PATH), "" when missing.
  static std::string findProgram(const std::string& path);
  // A new temporary folder (0755).
  static std::string makeTemporaryFolder(const std::string& prefix);
  static bool writeFile(const std::string& path, const std::string& contents);
  static std::string readFile(const std::string& path);

 private:
  pid_t pid_ = -1;
  std::string program_;
  std::string outputFile_;
};

}  // namespace veltrin::testing
