#include "support/ProcessTree.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace veltrin::testing {
namespace {

// The parent and name of `pid` from /proc/PID/stat ("pid (comm) state ppid ..."); false once it is gone.
bool readStat(pid_t pid, pid_t* parent, std::string* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // The name may hold blanks and parentheses: it runs to the last ')'.
  std::size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  *name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  long ppid = 0;
  if (!(rest >> state >> ppid)) return false;
  *parent = pid_t(ppid);
  return true;
}

// `root` first, then its descendants in the order of their ids, without their memory.
std::vector<TreeProcess> treeOf(pid_t root) {
  std::map<pid_t, TreeProcess> all;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* entry = ::readdir(proc)) {
      char* end = nullptr;
      long pid = std::strtol(entry->d_name, &end, 10);
      if (pid <= 0 || *end) continue;
      TreeProcess process;
      process.pid = pid_t(pid);
      if (readStat(process.pid, &process.parent, &process.name)) all[process.pid] = process;
    }
    ::closedir(proc);
  }
  std::vector<TreeProcess> tree;
  if (!all.count(root)) return tree;
  std::set<pid_t> inTree = {root};
  // Ids are reused, so a child may have a smaller id than its parent: grow the set until it holds still.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, process] : all)
      if (!inTree.count(pid) && inTree.count(process.parent)) grew = inTree.insert(pid).second || grew;
  }
  tree.push_back(all[root]);
  for (pid_t pid : inTree)
    if (pid != root) tree.push_back(all[pid]);
  return tree;
}

}  // namespace

namespace {

// A line of /proc/PID/smaps_rollup ("Pss:", "Pss_Anon:") in KiB; -1 when unreadable.
long rollupKiB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return -1;
}

}  // namespace

long ProcessTree::pssKiB(pid_t pid) { return rollupKiB(pid, "Pss:"); }

long ProcessTree::pssAnonKiB(pid_t pid) { return rollupKiB(pid, "Pss_Anon:"); }

std::vector<TreeProcess> ProcessTree::of(pid_t root) {
  std::vector<TreeProcess> tree = treeOf(root);
  for (TreeProcess& process : tree) {
    process.pssKiB = pssKiB(process.pid);
    process.pssAnonKiB = pssAnonKiB(process.pid);
  }
  return tree;
}

std::vector<pid_t> ProcessTree::descendantsNamed(pid_t root, const std::string& name) {
  std::vector<pid_t> found;
  for (const TreeProcess& process : treeOf(root))
    if (process.pid != root && process.name == name) found.push_back(process.pid);
  return found;
}

int ProcessTree::count(const std::vector<TreeProcess>& tree, const std::string& name) {
  return int(std::count_if(tree.begin(), tree.end(), [&](const TreeProcess& p) { return p.name == name; }));
}

std::string ProcessTree::describe(const std::vector<TreeProcess>& tree) {
  std::string text;
  long total = 0, anonymous = 0;
  char part[96];
  for (const TreeProcess& process : tree) {
    std::snprintf(part, sizeof part, "%s%s %d %.1f MB", text.empty() ? "" : ", ", process.name.c_str(), int(process.pid),
                  process.pssKiB < 0 ? -1.0 : double(process.pssKiB) / 1024);
    text += part;
    if (process.pssKiB > 0) total += process.pssKiB;
    if (process.pssAnonKiB > 0) anonymous += process.pssAnonKiB;
  }
  std::snprintf(part, sizeof part, "; total %.1f MB (anonymous %.1f MB)", double(total) / 1024, double(anonymous) / 1024);
  return text + part;
}

}  // namespace veltrin::testing
