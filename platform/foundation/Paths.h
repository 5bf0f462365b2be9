#pragma once
// Where the program keeps its files: the data home (VELTRIN_HOME, else $XDG_DATA_HOME/veltrin-hd, else
// ~/.local/share/veltrin-hd) with Caches/, Documents/ and tmp/ below it (created 0700 on first use), and the
// bundle resources (VELTRIN_RESOURCES, else the build's copy, else the installed copy).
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
  // Forgets cached folders so tests can point VELTRIN_HOME elsewhere.
  static void reset();
};

}  // namespace platform::foundation
