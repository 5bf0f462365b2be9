/*
 * Checks that a program can be executed before handing it to the LoopbackProcess member, which
 * does the launching, the waiting and the file work.
 */
#include "ServerProcess.h"

#include <unistd.h>

namespace veltrin::testing {

bool ServerProcess::start(const std::vector<std::string>& arguments, const std::string& logPath, std::string* error) {
  // The test for an empty list comes first, since arguments[0] must not be read then; the message
  // below makes the same distinction.
  if (arguments.empty() || !canExecute(arguments[0])) {
    if (error) *error = "cannot run " + (arguments.empty() ? std::string("(nothing)") : arguments[0]);
    return false;
  }
  // The path is passed apart from the rest: {"/bin/x", "-p", "1"} launches "/bin/x" with the list
  // {"-p", "1"}.
  return process_.launch(arguments[0], {arguments.begin() + 1, arguments.end()}, logPath, error);
}

bool ServerProcess::startOnFreePorts(const std::string& program, int portCount,
                                     const LoopbackProcess::Preparation& prepare, double seconds,
                                     const std::string& logPath, std::string* error) {
  if (!canExecute(program)) {
    if (error) *error = "cannot run " + program;
    return false;
  }
  return process_.startOnFreePorts(program, portCount, prepare, seconds, logPath, error);
}

bool ServerProcess::waitForPort(int port, double seconds, std::string* error) {
  return process_.waitForPort(port, seconds, error);
}


bool ServerProcess::canExecute(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string ServerProcess::makeTemporaryFolder(const std::string& prefix) {
  return LoopbackProcess::makeTemporaryFolder(prefix);
}

std::string ServerProcess::readFile(const std::string& path) { return LoopbackProcess::readFile(path); }

}  // namespace veltrin::testing
