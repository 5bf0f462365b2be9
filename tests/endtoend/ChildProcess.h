#pragma once
// The parent side: starts the test program again as a scenario's child with the given environment, reads
// its progress lines with bounded waits and sends it commands. A child silent for longer than the
// silence limit is killed and the wait fails with its last line.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace veltrin::endtoend {

class ChildProcess {
 public:
  static constexpr double kSilenceLimit = 60;

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Sets the program's own path (from main's argv[0]) once.
  static void setProgramPath(std::string path);

  // Starts the child running `scenario` with these variables added to the environment.
  bool start(const std::string& scenario, const std::vector<std::pair<std::string, std::string>>& environment,
             std::string* error);
  // Starts another program whose standard output is read as its lines.
  bool startProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::pair<std::string, std::string>>& environment, std::string* error);
  // Waits for the next line that starts with `prefix`, skipping others; nullopt-like empty result with
  // `ok` false when the child ends, stays silent past the limit or `seconds` pass.
  bool awaitLine(const std::string& prefix, std::string* line, double seconds = 300);
  // The next line whatever it says (same failure rules).
  bool nextLine(std::string* line, double seconds = 300);
  void send(const std::string& command);
  // Waits for the child to end; its exit status, or -1 when it was killed or did not end in time
  // (then it is killed).
  int wait(double seconds = 120);
  void kill();
  // Sends `signal` to the child unless it has ended and been reaped (then its pid may be another's, or
  // -1, which would signal every process); whether it was sent.
  bool signal(int signal);
  // The child's pid while it runs; -1 once it has been reaped.
  pid_t pid() const { return pid_; }
  const std::string& lastLine() const { return lastLine_; }
  // Every line read so far (for failure messages).
  const std::vector<std::string>& lines() const { return lines_; }
  std::string transcript() const;

 private:
  // Reaps a child whose report pipe has closed and notes how it ended.
  void noteEnding();
  // Keeps a reaped child's exit status and says in the transcript how it ended.
  void noteStatus(int status);
  bool launch(const std::string& program, std::vector<std::string> arguments, int reportFd,
              const std::vector<std::pair<std::string, std::string>>& environment, std::string* error);

  pid_t pid_ = -1;
  int reportFd_ = -1;
  int commandFd_ = -1;
  std::string buffer_;
  std::string lastLine_;
  std::vector<std::string> lines_;
  bool ended_ = false;
  int exitStatus_ = -1;
  std::string ending_;
};

}  // namespace veltrin::endtoend
