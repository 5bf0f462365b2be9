#pragma once
// A fresh data home for one test: VELTRIN_HOME points at a new temporary folder, removed afterwards.
#include <string>

namespace veltrin::testing {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace veltrin::testing
