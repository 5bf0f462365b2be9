#pragma once
// The settings store and data home a test hands the program. The program reads its data home once per process
// and opens the shared settings store of its own only where no test handed one in; a test that points the
// data home elsewhere gives both here. Header only: the benchmarks' homes use it too.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/foundation/Paths.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin::testing {

// Hands in a fresh shared settings store, opened from the file of the data home current now; the one it
// replaces is written out first, so the fresh one reads what it wrote, and then closed.
inline void resetStandardUserDefaults() {
  using platform::foundation::UserDefaults;
  // The store handed in last. Closed at exit, after it is taken back, which writes out what was set but not
  // yet synchronised.
  struct Handed {
    std::unique_ptr<UserDefaults> store;
    ~Handed() { UserDefaults::setStandardUserDefaults(nullptr); }
  };
  static Handed handed;
  // A thread the program let go (a closed sign-in sheet's exchange, a download, a loader) may still read the
  // store through the reference it was handed: it ends before the store goes.
  if (!platform::foundation::ProgramEnd::waitForThreads(30))
    std::fprintf(stderr, "resetStandardUserDefaults: a thread of the program still runs as the store goes\n");
  if (handed.store) handed.store->synchronize();
  auto fresh = std::make_unique<UserDefaults>(platform::foundation::Paths::dataHome() + "/" + UserDefaults::kFileName);
  UserDefaults::setStandardUserDefaults(fresh.get());
  handed.store.swap(fresh);
}

// Hands the program the data home VELTRIN_HOME names now (none: the one the rest of the environment names),
// with a fresh settings store of its own.
inline void followDataHome() {
  const char* home = std::getenv("VELTRIN_HOME");
  platform::foundation::Paths::setDataHome(home ? home : "");
  resetStandardUserDefaults();
}

}  // namespace veltrin::testing
