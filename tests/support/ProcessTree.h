#pragma once
// A process and every process it started, as /proc shows them now: each one's name and its proportional
// set size (resident memory with each shared page divided among the processes that map it), so that
// the figures of a tree add up to what the tree costs the machine.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veltrin::testing {

struct TreeProcess {
  pid_t pid = 0;
  pid_t parent = 0;
  std::string name;  // as /proc/PID/comm has it ("WebKitWebProces", cut to 15 letters)
  long pssKiB = -1;  // -1 when it could not be read (the process ended, or may not be looked at)
  // The part of it in anonymous memory: the process's own, whatever else runs on the machine. The rest is its
  // share of mapped files (libraries, fonts), which falls as other processes map the same files.
  long pssAnonKiB = -1;
  // Resident memory as the process alone sees it, whatever else maps the same files: its anonymous pages and
  // the pages of files it has in use. PSS falls as other programs map the same libraries; these do not.
  long rssAnonKiB = -1;
  long rssFileKiB = -1;
};

// What a weighing may be told about the machine: other copies of the program or of the web engine, whose
// mapping of the same libraries makes every PSS figure read low.
struct OtherCopies {
  int count = 0;
  std::string names;  // "name pid, ..." of the first few
};

class ProcessTree {
 public:
  // `root` first, then its descendants in the order of their ids.
  static std::vector<TreeProcess> of(pid_t root);
  // The ids of `root` and its descendants, without reading their memory; empty once `root` is gone.
  static std::vector<pid_t> idsOf(pid_t root);
  // The Pss line of /proc/PID/smaps_rollup in KiB; -1 when unreadable.
  static long pssKiB(pid_t pid);
  // Its Pss_Anon line likewise.
  static long pssAnonKiB(pid_t pid);
  // The ids of `root`'s descendants that bear `name` (as comm shows it), in the order of their ids.
  static std::vector<pid_t> descendantsNamed(pid_t root, const std::string& name);
  // How many of `tree` bear `name` (as comm shows it).
  static int count(const std::vector<TreeProcess>& tree, const std::string& name);
  // The engine's processes by their role: a web process, the network process.
  static constexpr const char* kWebProcess = "WebKitWebProces";
  static constexpr const char* kNetworkProcess = "WebKitNetworkPr";
  // "name pid PSS MB (anon A files F), ...; total MB (anonymous MB); resident anonymous MB, files MB" for a
  // report line.
  static std::string describe(const std::vector<TreeProcess>& tree);
  // Copies of the program and web engine processes running outside `ownRoots`' trees (and outside the
  // caller's own ancestors, which started it).
  static OtherCopies othersThan(const std::vector<pid_t>& ownRoots);
  // Waits at most `seconds` until othersThan(ownRoots) finds none, calling `meanwhile` about every 5 s;
  // what was last seen.
  static OtherCopies waitForQuiet(const std::vector<pid_t>& ownRoots, double seconds,
                                  const std::function<void()>& meanwhile = {});
};

}  // namespace veltrin::testing
