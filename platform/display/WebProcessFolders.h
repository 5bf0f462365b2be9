#pragma once
// The web engine runs each web process in a sandbox that leaves a folder in the runtime folder
// (.flatpak/webkit-<the program's pid>-<n>, its bwrapinfo.json naming the sandboxed process) and never
// removes it: a day of pages would leave one for every process. The program removes its own once their
// process has ended, the rest as it ends (its web processes end with it), and those of earlier runs that
// ended without doing so (a crash, a kill) at its next start. A run is known to be the program's by a note
// it keeps in the runtime folder while it runs (veltrin-hd/web-run-<pid>-<start time>); a folder that no
// note names, or whose process still runs, is left alone.
#include <sys/types.h>

#include <string>

namespace platform::display {

class WebProcessFolders {
 public:
  // The folders of `runtimeFolder` for the run of process `pid`.
  WebProcessFolders(std::string runtimeFolder, pid_t pid);
  // Ends the run (see end) in the process that began it.
  ~WebProcessFolders();
  WebProcessFolders(const WebProcessFolders&) = delete;
  WebProcessFolders& operator=(const WebProcessFolders&) = delete;

  // This process's, in the user's runtime folder as the engine takes it; it ends with the process.
  static WebProcessFolders& shared();

  // Before the engine starts its first process: notes this run and removes what ended runs left.
  void begin();
  // Removes this run's folders whose process has ended, and what ended runs left.
  void sweep();
  // Removes every folder of this run, and its note.
  void end();

 private:
  // Removes the folders of run `pid` whose process has ended (all of them with `all`); whether none is left.
  bool removeFoldersOf(pid_t pid, bool all);
  std::string notePath(pid_t pid, const std::string& started) const;

  std::string sandboxes_;  // the engine's folder of sandbox folders
  std::string notes_;      // the program's notes of its runs
  pid_t pid_;
  std::string started_;  // this process's start time (clock ticks since boot)
  bool begun_ = false;
};

}  // namespace platform::display
