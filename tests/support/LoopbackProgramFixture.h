#pragma once
// What the fixtures that run a Debian server program (nginx, squid) share: a temporary folder of their own
// for the program's configuration, logs and files, a loopback port chosen at start, and the process. The
// program stops and the folder goes with the fixture.
#include <functional>
#include <string>
#include <vector>

#include "support/LoopbackProcess.h"

namespace veltrin::testing {

class LoopbackProgramFixture {
 public:
  LoopbackProgramFixture(const LoopbackProgramFixture&) = delete;
  LoopbackProgramFixture& operator=(const LoopbackProgramFixture&) = delete;

  int port() const { return port_; }
  const std::string& folder() const { return folder_; }

 protected:
  explicit LoopbackProgramFixture(const std::string& folderPrefix);
  ~LoopbackProgramFixture();

  // Runs `program` (its path, else found on PATH) and waits up to `seconds` until it listens itself on
  // port() and on each of `morePorts`. Each try sets the ports afresh and calls `configure`, which writes
  // what names them and returns the program's arguments; a try whose port another process took is made
  // again (LoopbackProcess::startOnFreePorts). Its output goes to output.log in the folder. False with a
  // reason, which is `missing` when the program is not installed.
  bool run(const std::string& program, const std::string& missing,
           const std::function<std::vector<std::string>()>& configure, double seconds, std::string* error,
           const std::vector<int*>& morePorts = {});
  // A file the program wrote into the folder ("" while it is not there).
  std::string readFile(const std::string& name) const;
  // Stops the program now, for a fixture that cleans up after it before the folder goes.
  void stopProgram() { process_.stop(); }

  std::string folder_;
  int port_ = 0;

 private:
  LoopbackProcess process_;
};

}  // namespace veltrin::testing
