#include "support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/foundation/ProgramEnd.h"
#include "support/ResetDefaults.h"

namespace veltrin::testing {

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrin-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary data home");
  path_ = pattern;
  if (const char* prev = std::getenv("VELTRIN_HOME")) {
    previous_ = prev;
    hadPrevious_ = true;
  }
  ::setenv("VELTRIN_HOME", path_.c_str(), 1);
  followDataHome();
}

TempHome::~TempHome() {
  // A thread the program let go (a closed sheet's exchange, a download, a loader, a draft's save) ends on its
  // own and may still read the home's settings and environment: it ends before they go.
  if (!platform::foundation::ProgramEnd::waitForThreads(30))
    std::fprintf(stderr, "TempHome: a thread of the program still runs as the home goes\n");
  if (hadPrevious_) {
    ::setenv("VELTRIN_HOME", previous_.c_str(), 1);
  } else {
    ::unsetenv("VELTRIN_HOME");
  }
  // The home's settings are written out and closed before it goes.
  followDataHome();
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace veltrin::testing
