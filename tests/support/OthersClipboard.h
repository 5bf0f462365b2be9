#pragma once
// Another program's words on the desktop's clipboard, read and taken as another program does (xclip): what
// a key that copies nothing must leave there.
#include <string>

#include "support/BoundedWait.h"
#include "support/CommandOutput.h"

namespace veltrin::testing {

constexpr const char* kOthersClipboardText = "the other program's words";

inline std::string desktopClipboard() { return commandOutput("xclip -selection clipboard -o 2>/dev/null"); }

// Another program takes the clipboard (xclip stays behind to serve it until someone else takes it); false
// when its words are not there within `seconds`.
inline bool othersOnClipboard(double seconds = 30) {
  commandOutput(std::string("printf %s \"") + kOthersClipboardText + "\" | xclip -selection clipboard -i >/dev/null 2>&1");
  return waitUntil([] { return desktopClipboard() == kOthersClipboardText; }, seconds);
}

}  // namespace veltrin::testing
