#include "DisplayHandOver.h"

#include <cstdio>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/WindowHost.h"

namespace veltrin {

namespace {
// Without a display the screen is drawn once the launch has settled; the refresh timer keeps the run
// loop from ever falling idle, so the wait is short.
constexpr double kHeadlessSettleSeconds = 3;
}  // namespace

void offerDisplayPreparation(VeltrinHDAppDelegate& delegate, const DisplayOptions& options) {
  const platform::display::DisplayOptions& display = options.display;
  if (options.headless || !display.error.empty() || !display.screenshotPath.empty()) return;
  delegate.setWorkBesideStoredLoads([] { platform::display::WindowHost::startToolkitAhead(); });
}

std::optional<int> handOverToDisplay(platform::ui::Application& application, const DisplayOptions& options) {
  if (options.headless) return std::nullopt;
  const platform::display::DisplayOptions& display = options.display;
  if (!display.error.empty()) {
    std::fprintf(stderr, "%s\n", display.error.c_str());
    return 2;
  }
  if (!display.screenshotPath.empty() || platform::display::WindowHost::displayAvailable())
    return platform::display::runDisplayHost(application, display);
  platform::display::writeScreenshotAndReport(display.fallbackScreenshotPath, display.portrait, kHeadlessSettleSeconds,
                                              "No display: wrote screenshot to ");
  return std::nullopt;
}

}  // namespace veltrin
