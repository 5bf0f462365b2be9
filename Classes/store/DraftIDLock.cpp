#include "Classes/store/DraftIDLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltrin {

DraftIDLock::DraftIDLock(const std::string& accountsPath, long long draftID, Mode mode) {
  if (draftID <= 0) {
    failure_ = "no draft ID";
    return;
  }
  // As private as the accounts file it stands beside; it holds nothing but the locks.
  fd_ = ::open(lockFilePath(accountsPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    failure_ = std::strerror(errno);
    return;
  }
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(draftID);
  range.l_len = 1;
  const int command = mode == Mode::Wait ? F_OFD_SETLKW : F_OFD_SETLK;
  int result;
  do {
    result = ::fcntl(fd_, command, &range);
  } while (result != 0 && errno == EINTR);
  held_ = result == 0;
  if (!held_ && errno != EAGAIN && errno != EACCES) failure_ = std::strerror(errno);
}

DraftIDLock::~DraftIDLock() {
  if (fd_ >= 0) ::close(fd_);  // lets go of the lock
}

}  // namespace veltrin
