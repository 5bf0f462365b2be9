#pragma once
// The one place where the launched application is handed to a display. When the display host is built
// in, it takes the application and runs until the window closes; until then there is none, and the
// program shows the window as text instead.
#include <optional>

#include "platform/ui/Application.h"

namespace veltrin {

struct DisplayOptions {
  bool headless = false;  // never open a window, even where a display is present
};

// Runs the application on a display and returns the program's exit status; nullopt when no display is
// present (or none is built in), so the caller shows the window another way.
std::optional<int> handOverToDisplay(platform::ui::Application& application, const DisplayOptions& options);

}  // namespace veltrin
