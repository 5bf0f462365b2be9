#pragma once
// The service's data is private to the user who runs it: the data folder holds every access token and
// secret, the run log the demo passwords. Modes are set whoever made the files (a script, an older run).
#include <string>

namespace veltrin::service {

class PrivateFiles {
 public:
  // Makes `path` a folder of mode 0700 (made when missing); false when it cannot be one.
  static bool folder(const std::string& path);
  // Creates `path` empty with mode 0600 when missing, else sets 0600; false when it cannot.
  static bool file(const std::string& path);
  // Sets 0600 on `path` when it is a file of ours; nothing when it is missing.
  static void restrict(const std::string& path);
  // Sets 0600 on the regular file behind a descriptor (a log the output was sent to); pipes and
  // terminals are left alone.
  static void restrictDescriptor(int fd);
};

}  // namespace veltrin::service
