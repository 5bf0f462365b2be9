#include "platform/display/WebProcessFolders.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/foundation/ProcessStat.h"

namespace platform::display {

namespace {

namespace fs = std::filesystem;

// While the program runs, folders of processes that have ended go within this many seconds.
constexpr guint kSweepSeconds = 5;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Field `number` of process `pid`'s stat; empty when the process is gone.
std::string statField(pid_t pid, int number) {
  const auto stat = foundation::ProcessStat::of(pid);
  return stat ? stat->field(number) : std::string();
}

// The start time of process `pid` (clock ticks since boot); empty when it is gone.
std::string startTime(pid_t pid) { return statField(pid, foundation::ProcessStat::kStartTime); }

// Whether process `pid` runs: an ended one waiting to be reaped (its parent gone with the program) does not.
bool runs(pid_t pid) {
  const std::string state = statField(pid, foundation::ProcessStat::kState);
  return !state.empty() && state != "Z" && state != "X";
}

// The names in `folder` (none when it cannot be read).
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

// A whole positive number, or 0.
pid_t number(std::string_view text) {
  pid_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// The sandboxed process a folder names in its bwrapinfo.json; 0 when it names none.
pid_t sandboxedProcess(const fs::path& folder) {
  const std::string info = readFile((folder / "bwrapinfo.json").string());
  const std::string key = "\"child-pid\":";
  auto at = info.find(key);
  if (at == std::string::npos) return 0;
  at = info.find_first_not_of(" \t\n", at + key.size());
  if (at == std::string::npos) return 0;
  const auto end = info.find_first_not_of("0123456789", at);
  return number(std::string_view(info).substr(at, end == std::string::npos ? std::string::npos : end - at));
}

}  // namespace

WebProcessFolders::WebProcessFolders(std::string runtimeFolder, pid_t pid)
    : sandboxes_(runtimeFolder + "/.flatpak"), notes_(runtimeFolder + "/veltrin-hd"), pid_(pid), started_(startTime(pid)) {}

WebProcessFolders::~WebProcessFolders() {
  // A child forked from the program that ends through exit() is not the run.
  if (::getpid() == pid_) end();
}

WebProcessFolders& WebProcessFolders::shared() {
  static WebProcessFolders folders(g_get_user_runtime_dir(), ::getpid());
  return folders;
}

std::string WebProcessFolders::notePath(pid_t pid, const std::string& started) const {
  return notes_ + "/web-run-" + std::to_string(pid) + "-" + started;
}

void WebProcessFolders::begin() {
  if (begun_ || started_.empty()) return;
  begun_ = true;
  std::error_code error;
  fs::create_directories(notes_, error);
  ::chmod(notes_.c_str(), 0700);
  std::ofstream note(notePath(pid_, started_));
  sweep();
  if (this == &shared())
    g_timeout_add_seconds(kSweepSeconds, +[](gpointer) -> gboolean {
      shared().sweep();
      return G_SOURCE_CONTINUE;
    }, nullptr);
}

void WebProcessFolders::sweep() {
  if (!begun_) return;
  removeFoldersOf(pid_, false);
  // Earlier runs: a note whose process is gone, or runs with another start time (its number taken again).
  for (const std::string& name : namesIn(notes_)) {
    if (!name.starts_with("web-run-")) continue;
    const auto dash = name.find('-', 8);
    if (dash == std::string::npos) continue;
    const pid_t pid = number(std::string_view(name).substr(8, dash - 8));
    if (pid == 0 || pid == pid_ || (runs(pid) && startTime(pid) == name.substr(dash + 1))) continue;
    std::error_code error;
    if (removeFoldersOf(pid, false)) fs::remove(notes_ + "/" + name, error);
  }
}

void WebProcessFolders::end() {
  if (!begun_) return;
  begun_ = false;
  removeFoldersOf(pid_, true);
  std::error_code error;
  fs::remove(notePath(pid_, started_), error);
  fs::remove(notes_, error);  // only once no other run keeps a note there
}

bool WebProcessFolders::removeFoldersOf(pid_t pid, bool all) {
  const std::string prefix = "webkit-" + std::to_string(pid) + "-";
  bool left = false;
  for (const std::string& name : namesIn(sandboxes_)) {
    const fs::path folder = sandboxes_ + "/" + name;
    if (!name.starts_with(prefix) || number(std::string_view(name).substr(prefix.size())) == 0) continue;
    if (!all) {
      // A folder of this run that names no process yet is one the engine is still setting up.
      const pid_t process = sandboxedProcess(folder);
      if (process == 0 ? pid == pid_ : runs(process)) {
        left = true;
        continue;
      }
    }
    std::error_code removal;
    fs::remove_all(folder, removal);
    left = left || removal;
  }
  return !left;
}

}  // namespace platform::display
