#pragma once
// The window as text for a terminal: the selected tab, the screens presented over the tab bar, the
// notice on screen and the active account.
#include <string>

namespace veltrin {

class VeltrinHDAppDelegate;

class WindowOutline {
 public:
  static std::string describe(const VeltrinHDAppDelegate& delegate);
};

}  // namespace veltrin
