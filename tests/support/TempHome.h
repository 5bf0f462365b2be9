#pragma once
// A fresh data home for one test: VELTRIN_HOME points at a new temporary folder, removed afterwards. The
// shared settings start fresh in it, and are written out and dropped before the folder goes: a store left
// open would save into the removed folder at exit, or into the next test's home.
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
