#pragma once
// The one way the program starts another program for the person: the desktop's default program for an
// address (GIO), or a program named by its arguments (xdg-email). Each runs in the person's environment as
// it was before the program began (ProcessEnvironment::persons), never in the one the program set for
// itself: a browser or mail program first started from here would otherwise keep the bundled fonts only,
// no OpenGL and no translucent windows for its whole session.
#include <string>
#include <vector>

namespace platform::display {

class ProgramLauncher {
 public:
  // Hands `uri` to the desktop's default program for its scheme; false when nothing takes it.
  static bool openWithDefault(const std::string& uri);
  // Starts `arguments` (the program first, found on PATH; no shell), without waiting; false when it
  // cannot start.
  static bool start(const std::vector<std::string>& arguments);
};

}  // namespace platform::display
