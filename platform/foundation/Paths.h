#pragma once
// Where the program keeps its files: the data home (VELTRIN_HOME, else $XDG_DATA_HOME/veltrin-hd, else
// ~/.local/share/veltrin-hd, read once per process) with Caches/, Documents/ and tmp/ below it (created 0700
// on first use), and the bundle resources (VELTRIN_RESOURCES, else the build's copy, else the installed copy).
#include <string>

namespace platform::foundation {

class Paths {
 public:
  static std::string dataHome();
  static std::string cachesDirectory();
  static std::string documentsDirectory();
  static std::string temporaryDirectory();
  static std::string resourcesDirectory();
  // The full path of a bundle resource (e.g. "veltrin13.sql"); empty when it does not exist.
  static std::string resourcePath(const std::string& name);
  // The data home is read from the environment once per process. A test hands in its own in place of it
  // (tests/support follows VELTRIN_HOME so); an empty path gives back the environment's.
  static void setDataHome(std::string path);
};

}  // namespace platform::foundation
