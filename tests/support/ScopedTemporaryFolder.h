#pragma once
// A temporary folder that goes with its scope, whichever assertion ends the test.
#include <filesystem>
#include <string>

#include "support/LoopbackProcess.h"

namespace veltrin::testing {

class ScopedTemporaryFolder {
 public:
  explicit ScopedTemporaryFolder(const std::string& prefix) : path_(LoopbackProcess::makeTemporaryFolder(prefix)) {}
  ~ScopedTemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
  ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace veltrin::testing
