#pragma once
// A temporary data home for one benchmark, with the built resources. The settings are written out and
// dropped before the folder goes: a store left open would try to save into the removed folder at exit.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/foundation/Paths.h"
#include "support/ResetDefaults.h"
#include "support/env/BuildFolders.h"

namespace veltrin::bench {

class BenchHome {
 public:
  // A new folder "<prefix>-XXXXXX" in the temporary folder (TMPDIR) as the data home, with fresh settings.
  explicit BenchHome(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary data home");
    path_ = pattern;
    setenv("VELTRIN_HOME", path_.c_str(), 1);
    setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 0);
    veltrin::testing::followDataHome();
  }
  ~BenchHome() {
    veltrin::testing::resetStandardUserDefaults();
    std::filesystem::remove_all(path_);
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace veltrin::bench
