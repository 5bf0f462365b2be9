/*
 * Reads /proc to work out from parent ids which processes form a tree, what memory they hold, and
 * which copies of the program or the engine run outside given trees. allProcesses() takes a
 * snapshot, treesIn() picks the members and treeOf() puts them in order; of() then adds the memory
 * figures. Nothing is kept between calls, so a process may end after it was listed and before it
 * is weighed. waitForQuiet() repeats othersThan() until it finds none or the time is up.
 */
#include "support/ProcessTree.h"

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "platform/foundation/ProcessStat.h"

namespace veltrin::testing {
namespace {

// Every process the machine shows, by id, without their memory.
std::map<pid_t, TreeProcess> allProcesses() {
  std::map<pid_t, TreeProcess> all;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* entry = ::readdir(proc)) {
      char* end = nullptr;
      long pid = std::strtol(entry->d_name, &end, 10);
      // Only names that are numbers throughout are processes: "self" parses to 0 and fails the
      // first test, a name such as "12ab" fails the second.
      if (pid <= 0 || *end) continue;
      TreeProcess process;
      process.pid = pid_t(pid);
      // A process may end between the directory read and this one; it is then left out of the
      // snapshot.
      if (const auto stat = platform::foundation::ProcessStat::of(process.pid)) {
        process.parent = stat->parent();
        process.name = stat->name();
        all[process.pid] = process;
      }
    }
    ::closedir(proc);
  }
  return all;
}

// The ids of `roots` and of every process they started, in `all`.
std::set<pid_t> treesIn(const std::map<pid_t, TreeProcess>& all, const std::vector<pid_t>& roots) {
  std::set<pid_t> inTree;
  for (pid_t root : roots)
    if (all.count(root)) inTree.insert(root);
  // Ids are reused, so a child may have a smaller id than its parent: grow the set until it holds still.
  for (bool grew = !inTree.empty(); grew;) {
    grew = false;
    // With root 900, its child 300 and that one's child 200, the first pass meets 200 too early
    // and adds only 300, the second adds 200, and the third adds nothing and ends the loop. The
    // insert stands left of the || so that it runs even when grew is already true.
    for (const auto& [pid, process] : all)
      if (!inTree.count(pid) && inTree.count(process.parent)) grew = inTree.insert(pid).second || grew;
  }
  return inTree;
}

// `root` first, then its descendants in the order of their ids, without their memory.
std::vector<TreeProcess> treeOf(pid_t root) {
  std::map<pid_t, TreeProcess> all = allProcesses();
  std::vector<TreeProcess> tree;
  if (!all.count(root)) return tree;
  std::set<pid_t> inTree = treesIn(all, {root});
  // The set is in id order, where the root need not come first, so it is placed by hand and
  // skipped below.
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
  // The field carries its colon, so "Pss:" does not match the "Pss_Anon:" line. atol skips the
  // padding and stops at the unit: "Pss:   1234 kB" gives 1234.
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return -1;
}

// The program (as its own binary, or as an end-to-end child that runs it in its process, whose name reads
// "exe") by the file it runs, and the engine's processes by their names.
bool isCopyOfProgramOrEngine(pid_t pid, const std::string& name) {
  if (name.rfind("WebKit", 0) == 0) return true;
  char target[4096];
  ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
  // A link that cannot be read, as with kernel threads or many processes of other users, counts as
  // no copy. readlink adds no terminator, so the string below is built from the length.
  if (length <= 0) return false;
  std::string file(target, std::size_t(length));
  file = file.substr(file.rfind('/') + 1);
  return file == "veltrin" || file == "veltrin_endtoend_tests";
}

}  // namespace

std::vector<pid_t> ProcessTree::idsOf(pid_t root) {
  std::vector<pid_t> ids;
  for (const TreeProcess& process : treeOf(root)) ids.push_back(process.pid);
  return ids;
}

long ProcessTree::pssKiB(pid_t pid) { return rollupKiB(pid, "Pss:"); }

long ProcessTree::pssAnonKiB(pid_t pid) { return rollupKiB(pid, "Pss_Anon:"); }

std::vector<TreeProcess> ProcessTree::of(pid_t root) {
  std::vector<TreeProcess> tree = treeOf(root);
  for (TreeProcess& process : tree) {
    process.pssKiB = pssKiB(process.pid);
    process.pssAnonKiB = pssAnonKiB(process.pid);
    // The file part is worked out by subtraction: 50000 resident with 30000 anonymous leaves
    // 20000. If either is -1 the result is -1 too, not a false figure. Each call reads the file
    // anew, so the figures of one process may be moments apart.
    long rss = rollupKiB(process.pid, "Rss:"), anonymous = rollupKiB(process.pid, "Anonymous:");
    process.rssAnonKiB = anonymous;
    process.rssFileKiB = rss >= 0 && anonymous >= 0 ? rss - anonymous : -1;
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
  long total = 0, anonymous = 0, residentAnonymous = 0, residentFiles = 0;
  // Unreadable figures print as -1.0, which sets them apart from a true 0.0; 2048 KiB prints as
  // 2.0.
  auto mb = [](long kib) { return kib < 0 ? -1.0 : double(kib) / 1024; };
  char part[192];
  for (const TreeProcess& process : tree) {
    std::snprintf(part, sizeof part, "%s%s %d %.1f MB (anon %.1f files %.1f)", text.empty() ? "" : ", ",
                  process.name.c_str(), int(process.pid), mb(process.pssKiB), mb(process.pssAnonKiB),
                  process.pssKiB < 0 || process.pssAnonKiB < 0 ? -1.0 : mb(process.pssKiB - process.pssAnonKiB));
    text += part;
    // The sums take only positive figures, or each unreadable one would lower its total by 1 KiB.
    if (process.pssKiB > 0) total += process.pssKiB;
    if (process.pssAnonKiB > 0) anonymous += process.pssAnonKiB;
    if (process.rssAnonKiB > 0) residentAnonymous += process.rssAnonKiB;
    if (process.rssFileKiB > 0) residentFiles += process.rssFileKiB;
  }
  std::snprintf(part, sizeof part, "; total %.1f MB (anonymous %.1f MB); resident anonymous %.1f MB, files %.1f MB",
                mb(total), mb(anonymous), mb(residentAnonymous), mb(residentFiles));
  return text + part;
}

OtherCopies ProcessTree::othersThan(const std::vector<pid_t>& ownRoots) {
  std::map<pid_t, TreeProcess> all = allProcesses();
  // The loop below adds the caller and its ancestors only, not their other children: a copy
  // started by the same parent, or by the caller but missing from ownRoots, is still counted.
  std::set<pid_t> own = treesIn(all, ownRoots);
  // Whoever started the caller runs beside it by its own doing.
  for (pid_t at = ::getpid(); at > 1 && all.count(at); at = all[at].parent) own.insert(at);
  OtherCopies others;
  for (const auto& [pid, process] : all) {
    if (own.count(pid) || !isCopyOfProgramOrEngine(pid, process.name)) continue;
    // The count goes on after the names stop: nine copies give a count of 9 and six names.
    if (++others.count <= 6) others.names += (others.names.empty() ? "" : ", ") + process.name + " " + std::to_string(pid);
  }
  return others;
}

OtherCopies ProcessTree::waitForQuiet(const std::vector<pid_t>& ownRoots, double seconds,
                                      const std::function<void()>& meanwhile) {
  auto start = std::chrono::steady_clock::now(), told = start;
  auto since = [](std::chrono::steady_clock::time_point at) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
  };
  for (;;) {
    OtherCopies others = othersThan(ownRoots);
    // The look comes before the clock test, so even with `seconds` at 0 one look is made, and a
    // count above 0 tells the caller that time ran out.
    if (others.count == 0 || since(start) >= seconds) return others;
    if (meanwhile && since(told) >= 5) {
      meanwhile();
      // Taken after the callback returns, so a slow callback does not use up the next interval.
      told = std::chrono::steady_clock::now();
    }
    ::poll(nullptr, 0, 500);
  }
}

}  // namespace veltrin::testing
