#pragma once
// A server program started for a test (nginx, squid, httpbin): runs it with its arguments, waits until it
// listens on its loopback ports itself (not merely until something answers there), and stops it (SIGTERM,
// then SIGKILL) with its process group when destroyed, or sent SIGTERM when the thread that started it ends.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace veltrin::testing {

class LoopbackProcess {
 public:
  LoopbackProcess() = default;
  ~LoopbackProcess();
  LoopbackProcess(const LoopbackProcess&) = delete;
  LoopbackProcess& operator=(const LoopbackProcess&) = delete;

  // Makes the program's arguments (and writes whatever else names its ports) for the ports of one try.
  using Preparation = std::function<std::vector<std::string>(const std::vector<int>& ports)>;

  // Runs `program` on `portCount` loopback ports a program must choose before it starts (they are named in
  // its configuration or arguments): each try takes ports free at that moment, has `prepare` name them,
  // and waits up to `seconds` until the program itself listens on each. Another process may take a port
  // between the choice and the program's bind: a try that finds another listener there, or whose program
  // ends at start, is made again on new ports. False with a reason (and the program's output) when the
  // tries run out or time does.
  bool startOnFreePorts(const std::string& program, int portCount, const Preparation& prepare, double seconds,
                        const std::string& outputFile, std::string* error);
  // Runs the program (its output into `outputFile`) without waiting, for one that chooses its own port
  // and says which.
  bool launch(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputFile,
              std::string* error);
  // Waits (real time, bounded) until the program itself, or a process it started, listens on 127.0.0.1:`port`.
  // False with a reason (and the program's output) when it ends, another process listens there, or time runs out.
  bool waitForPort(int port, double seconds, std::string* error);
  void stop();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The program's path when it is installed (the given path, else a search of PATH), "" when missing.
  static std::string findProgram(const std::string& path);
  // A new temporary folder (0755).
  static std::string makeTemporaryFolder(const std::string& prefix);
  static bool writeFile(const std::string& path, const std::string& contents);
  static std::string readFile(const std::string& path);

 private:
  enum class Listening { kYes, kPortLost, kFailed };
  Listening awaitListening(const std::vector<int>& ports, double seconds, std::string* error);
  // A loopback port free now, never one handed out before in this process.
  static int freePort();

  pid_t pid_ = -1;
  std::string program_;
  std::string outputFile_;
};

}  // namespace veltrin::testing
