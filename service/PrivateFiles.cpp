/*
 * Creates folders and files that only their owner can access, and narrows the mode of existing
 * ones to 0700 or 0600.
 */
#include "PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrin::service {

bool PrivateFiles::folder(const std::string& path) {
  struct stat st {};
  // mkdir makes one level, so the parent must already exist.
  if (::stat(path.c_str(), &st) != 0) return ::mkdir(path.c_str(), 0700) == 0;
  if (!S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 0777) != 0700 && st.st_uid == ::geteuid()) return ::chmod(path.c_str(), 0700) == 0;
  return true;
}

bool PrivateFiles::file(const std::string& path) {
  // Without O_TRUNC existing contents survive, and O_NOFOLLOW refuses a symbolic link as the last
  // path component.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ((st.st_mode & 0777) == 0600 || ::fchmod(fd, 0600) == 0);
  ::close(fd);
  return ok;
}

void PrivateFiles::restrict(const std::string& path) {
  struct stat st {};
  // lstat looks at a link itself, so links are skipped.
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) != 0600) {
    ::chmod(path.c_str(), 0600);
  }
}

void PrivateFiles::restrictDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) != 0600) {
    ::fchmod(fd, 0600);
  }
}

}  // namespace veltrin::service
