#pragma once
// A lock on one draft ID, held by a save from before its photos are written until its draft row is
// committed (or its photos are taken back), so that the sweep of attachments without a draft leaves the
// photos of a save in flight alone. It is a lock on one byte of a file beside the accounts file, owned
// by the open file rather than the process: threads of one process keep each other out as processes do,
// and the system lets go of it when the process ends, so a crashed save's photos are swept as before.
#include <string>

namespace veltrin {

class DraftIDLock {
 public:
  enum class Mode { Wait, IfFree };

  // Takes the lock on `draftID` in the lock file of the accounts file at `accountsPath`: a save waits
  // for a sweep looking at that ID; a sweep takes it only when no save holds it.
  DraftIDLock(const std::string& accountsPath, long long draftID, Mode mode);
  ~DraftIDLock();
  DraftIDLock(const DraftIDLock&) = delete;
  DraftIDLock& operator=(const DraftIDLock&) = delete;

  bool held() const { return held_; }
  // Why it is not held, when it could not be taken for another reason than a holder: the system's word.
  const std::string& failure() const { return failure_; }

  static std::string lockFilePath(const std::string& accountsPath) { return accountsPath + "-saves"; }

 private:
  int fd_ = -1;
  bool held_ = false;
  std::string failure_;
};

}  // namespace veltrin
