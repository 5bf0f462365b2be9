#include "support/LoopbackProgramFixture.h"

#include <filesystem>

namespace veltrin::testing {

LoopbackProgramFixture::LoopbackProgramFixture(const std::string& folderPrefix)
    : folder_(LoopbackProcess::makeTemporaryFolder(folderPrefix)), port_(LoopbackProcess::freePort()) {}

LoopbackProgramFixture::~LoopbackProgramFixture() {
  process_.stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool LoopbackProgramFixture::run(const std::string& program, const std::string& missing,
                                 const std::vector<std::string>& arguments, double seconds, std::string* error) {
  std::string path = LoopbackProcess::findProgram(program);
  if (path.empty()) {
    if (error) *error = missing;
    return false;
  }
  return process_.start(path, arguments, port_, seconds, folder_ + "/output.log", error);
}

std::string LoopbackProgramFixture::readFile(const std::string& name) const {
  return LoopbackProcess::readFile(folder_ + "/" + name);
}

}  // namespace veltrin::testing
