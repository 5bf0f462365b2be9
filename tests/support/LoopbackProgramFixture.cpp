/*
 * Ties a temporary folder to a server process: run() finds the program, then hands
 * startOnFreePorts a callback that stores the ports of the current try before the derived fixture
 * writes its configuration from them.
 */
#include "support/LoopbackProgramFixture.h"

#include <filesystem>

namespace veltrin::testing {

LoopbackProgramFixture::LoopbackProgramFixture(const std::string& folderPrefix)
    : folder_(LoopbackProcess::makeTemporaryFolder(folderPrefix)) {}

LoopbackProgramFixture::~LoopbackProgramFixture() {
  // Stopped before the folder is removed, so the program is not still writing there.
  process_.stop();
  // Taking an error code keeps remove_all from throwing file system errors out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool LoopbackProgramFixture::run(const std::string& program, const std::string& missing,
                                 const std::function<std::vector<std::string>()>& configure, double seconds,
                                 std::string* error, const std::vector<int*>& morePorts) {
  std::string path = LoopbackProcess::findProgram(program);
  if (path.empty()) {
    if (error) *error = missing;
    return false;
  }
  auto prepare = [&](const std::vector<int>& ports) {
    port_ = ports[0];
    // ports[0] is the main port, so morePorts[0] receives ports[1], and so on.
    for (std::size_t i = 0; i < morePorts.size(); ++i) *morePorts[i] = ports[i + 1];
    return configure();
  };
  return process_.startOnFreePorts(path, 1 + int(morePorts.size()), prepare, seconds, folder_ + "/output.log",
                                   error);
}

std::string LoopbackProgramFixture::readFile(const std::string& name) const {
  return LoopbackProcess::readFile(folder_ + "/" + name);
}

}  // namespace veltrin::testing
