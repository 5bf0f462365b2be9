#pragma once
// The one place where the launched application is handed to a display: a window when one is present,
// a screenshot when one is asked for. Without a display the screen is drawn into a PNG and the program
// also shows the window as text.
#include <optional>

#include "platform/display/DisplayOptions.h"
#include "platform/ui/Application.h"

namespace veltrin {

class VeltrinHDAppDelegate;

struct DisplayOptions {
  bool headless = false;  // never open a window or draw a screenshot (the tests of the text outline)
  platform::display::DisplayOptions display;  // from the command line
};

// When the application will show in a window, starts the window's toolkit ahead while the launch's stored
// lists load (VeltrinHDAppDelegate::setWorkBesideStoredLoads); a screenshot or a run without a display
// starts none.
void offerDisplayPreparation(VeltrinHDAppDelegate& delegate, const DisplayOptions& options);

// Runs the application on a display and returns the program's exit status; nullopt when no display is
// present, after the screenshot is written, so the caller shows the window as text as well.
std::optional<int> handOverToDisplay(platform::ui::Application& application, const DisplayOptions& options);

}  // namespace veltrin
