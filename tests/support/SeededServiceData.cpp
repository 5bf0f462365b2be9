/*
 * Runs the service program once in its seed-only mode for each distinct program and argument list,
 * and hands out the resulting data folder for copying. folderFor looks the key up under the mutex
 * and calls seed on a miss; the folders stay until the shared object is destroyed as the test
 * program exits.
 */
#include "support/SeededServiceData.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/EndWithParent.h"
#include "support/ExecArrays.h"
#include "support/TestHomeFolder.h"

namespace veltrin::testing {

SeededServiceData& SeededServiceData::shared() {
  static SeededServiceData data;
  return data;
}

SeededServiceData::SeededServiceData() : owner_(::getpid()) {}

SeededServiceData::~SeededServiceData() {
  if (::getpid() != owner_) return;
  for (const auto& [key, folder] : folders_) {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
}

std::string SeededServiceData::folderFor(const std::string& program, const std::vector<std::string>& arguments) {
  std::string key = program;
  // The NUL before each argument keeps apart lists that would otherwise join to the same text:
  // {"ab", "c"} and {"a", "bc"} give different keys.
  for (const auto& argument : arguments) key += '\0' + argument;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = folders_.find(key);
  // Seeding runs with the lock held, so a second caller for the same key waits and then finds the
  // result. A failure is stored too, as an empty folder, and is not tried again.
  if (found == folders_.end()) found = folders_.emplace(key, seed(program, arguments)).first;
  return found->second.empty() ? "" : found->second + "/data";
}

std::string SeededServiceData::seed(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string folder = makeTestHomeFolder("service-seed");
  if (folder.empty()) return "";
  std::vector<std::string> words = {program, "--seed-only", "--data", folder + "/data"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const ExecArrays arrays(std::move(words));
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    endWithParent(parent, SIGTERM);
    ::execv(program.c_str(), arrays.argv());
    ::_exit(127);
  }
  int status = 0;
  // A failed exec ends the child with 127, which counts as a failed seeding like any other
  // non-zero status.
  const bool seeded = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (seeded) return folder;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return "";
}

}  // namespace veltrin::testing
