#pragma once
// The program's way onto the screen. After main has built and launched the Application, it hands over
// here: with `--screenshot FILE` (or without a display) the screen is drawn into a PNG and the call
// returns; otherwise a window shows the key window until the program is closed, interrupted or loses
// its display. Returns the program's exit status.
#include "platform/display/DisplayOptions.h"

namespace platform::ui {
class Application;
}

namespace platform::display {

int runDisplayHost(ui::Application& application, const DisplayOptions& options);

// The headless half alone: settles, writes the PNG to `path`, prints where it went (`prefix` + path).
int writeScreenshotAndReport(const std::string& path, bool portrait, double settleSeconds, const std::string& prefix);

}  // namespace platform::display
