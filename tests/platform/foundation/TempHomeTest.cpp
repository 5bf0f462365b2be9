// The tests' temporary data home and the shared settings store: what a test set is saved into its own home
// before the folder goes, and the next home starts with fresh settings of its own.
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchHome.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "support/BoundedWait.h"

using platform::foundation::ProgramEnd;
using platform::foundation::UserDefaults;

namespace {

// TMPDIR names another folder for one scope.
class TemporaryFolderNamed {
 public:
  explicit TemporaryFolderNamed(const std::string& path) {
    if (const char* before = std::getenv("TMPDIR")) before_ = before;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TemporaryFolderNamed() {
    if (before_) ::setenv("TMPDIR", before_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TemporaryFolderNamed(const TemporaryFolderNamed&) = delete;
  TemporaryFolderNamed& operator=(const TemporaryFolderNamed&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace

TEST(TempHome, SettingsAreSavedBeforeTheFolderGoesAndTheNextHomeStartsFresh) {
  ::testing::internal::CaptureStderr();
  {
    veltrin::testing::TempHome first;
    UserDefaults::standardUserDefaults().setInteger(7, "setInTheFirstHome");
  }
  veltrin::testing::TempHome second;
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.path(), second.path() + "/" + UserDefaults::kFileName);
  EXPECT_EQ(defaults.integerForKey("setInTheFirstHome"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing was saved into a removed folder";
}

// A thread the program let go (a photo's download, the account switch's loader, a draft's save) may still
// read the home as it winds down: the home waits for it before it goes.
TEST(TempHome, TheHomeWaitsForThreadsTheProgramLetGo) {
  auto home = std::make_unique<veltrin::testing::TempHome>();
  const std::string path = home->path();
  auto going = std::make_shared<std::atomic<bool>>(false);
  auto sawHomeGone = std::make_shared<std::atomic<bool>>(false);
  platform::foundation::Thread::detach([path, going, sawHomeGone] {
    veltrin::testing::waitUntil([&] { return going->load(); }, 30);
    // Still at work a moment after the home starts to go.
    *sawHomeGone = veltrin::testing::waitUntil([&] { return !std::filesystem::exists(path); }, 1);
  });
  *going = true;
  home.reset();
  EXPECT_FALSE(*sawHomeGone) << "the home went while a thread of the program still read it";
  EXPECT_TRUE(ProgramEnd::waitForThreads(30));
}

// Each kind of home is made under TMPDIR, never under a fixed folder.
TEST(TempHome, TestAndBenchmarkHomesAreMadeUnderTMPDIR) {
  veltrin::testing::TempHome outer;  // gives the data home back as it was, whichever home set it last
  const std::filesystem::path folder = outer.path() + "/scratch";
  std::filesystem::create_directory(folder);
  TemporaryFolderNamed named(folder.string());
  const std::vector<std::pair<const char*, std::function<std::string()>>> homes = {
      {"test home", [] { return veltrin::testing::TempHome().path(); }},
      {"benchmark home", [] { return veltrin::bench::BenchHome("veltrin-test-bench").path(); }},
  };
  for (const auto& [label, madeAt] : homes) {
    SCOPED_TRACE(label);
    EXPECT_EQ(std::filesystem::path(madeAt()).parent_path(), folder);
  }
}
