// Compiled into every test program: gives the tests the build's folders even when they run outside
// CTest (which passes only VELTRIN_RESOURCES), without overriding what the caller set, and per-user
// folders of the process's own, so nothing a test or a program it starts writes lands in the person's
// home, settings, caches or default data home.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/CTestRun.h"
#include "support/env/BuildFolders.h"

namespace {

// The per-user folders of this test process, made by it and removed when it ends. Children the test
// starts inherit them (and the variable that names them), so they make none of their own.
constexpr const char* kOwnFoldersVariable = "VELTRIN_TEST_OWN_HOME";

std::string& ownFolders() {
  static std::string* folder = new std::string;
  return *folder;
}
pid_t gMaker = 0;

void makePrivate(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  ::chmod(path.c_str(), 0700);
}

void removeOwnFolders() {
  // A forked child that ends runs the parent's handlers too: only the process that made them removes them.
  if (ownFolders().empty() || ::getpid() != gMaker) return;
  std::error_code ignored;
  std::filesystem::remove_all(ownFolders(), ignored);
}

void givePrivateUserFolders() {
  if (std::getenv(kOwnFoldersVariable)) return;
  // Below the build folder: caches shared by every test of the build (fonts, the media registry, the web
  // engine's shader caches) stay warm between runs, while home, data and settings are each process's own.
  const std::string root = veltrin::testing::buildDir() + "/test-homes";
  makePrivate(root);
  std::string pattern = root + "/run-XXXXXX";
  if (!::mkdtemp(pattern.data())) return;
  ownFolders() = pattern;
  gMaker = ::getpid();
  const struct {
    const char* variable;
    std::string path;
  } folders[] = {
      {"HOME", pattern + "/home"},
      {"XDG_DATA_HOME", pattern + "/data"},
      {"XDG_CONFIG_HOME", pattern + "/config"},
      {"XDG_STATE_HOME", pattern + "/state"},
      {"XDG_CACHE_HOME", root + "/cache"},
      {"XDG_RUNTIME_DIR", root + "/runtime"},
  };
  for (const auto& folder : folders) {
    makePrivate(folder.path);
    ::setenv(folder.variable, folder.path.c_str(), 1);
  }
  ::setenv(kOwnFoldersVariable, pattern.c_str(), 1);
  // A data home the person named for their own use is theirs as much as the default one: tests give
  // themselves one (TempHome), and everything else lands in the process's own data folder above.
  ::unsetenv("VELTRIN_HOME");
  std::atexit(removeOwnFolders);
}

__attribute__((constructor)) void setTestEnvironment() {
  ::setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 0);
  ::setenv("VELTRIN_BUILD_DIR", veltrin::testing::buildDir().c_str(), 0);
  ::setenv("VELTRIN_SOURCE_DIR", veltrin::testing::sourceDir().c_str(), 0);
  // The toolkit's settings (the file chooser keeps its last folder and size there) stay in memory: a
  // test leaves the user's settings alone and needs no session bus to store them.
  ::setenv("GSETTINGS_BACKEND", "memory", 0);
  givePrivateUserFolders();
  // The CTest run this program belongs to, handed down to what it starts: the suite's leftover-process check
  // ends only what its own run started. One started outside ctest keeps what its parent handed it, if any.
  const std::string run = veltrin::testing::CTestRun::above(::getpid());
  if (!run.empty()) ::setenv(veltrin::testing::CTestRun::kVariable, run.c_str(), 1);
}

}  // namespace

// Pango and fontconfig keep font sets for the whole process in caches the leak checker cannot see
// through; the text engine's font map lives as long as the program, so those are not our leaks. The web
// engine's script runtime keeps its own process-wide tables the same way.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libjavascriptcoregtk-6.0.so\n"
         // A name lookup runs on its own detached thread; one still waiting on the resolver when the
         // process ends leaves the C library's per-thread resolver state behind.
         "leak:__res_context_send\n";
}
