#pragma once
// A process and every process it started, as /proc shows them now: each one's name and its proportional
// set size (resident memory with each shared page divided among the processes that map it), so that
// the figures of a tree add up to what the tree costs the machine.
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
};

class ProcessTree {
 public:
  // `root` first, then its descendants in the order of their ids.
  static std::vector<TreeProcess> of(pid_t root);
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
  // "name pid PSS MB, ...; total MB (anonymous MB)" for a report line.
  static std::string describe(const std::vector<TreeProcess>& tree);
};

}  // namespace veltrin::testing
