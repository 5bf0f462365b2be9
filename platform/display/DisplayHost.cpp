/*
 * Takes one of three ways through a run: refuse bad options with status 2, write a PNG, or open a
 * window when a display is there. Both PNG ways share one writing function, whose result becomes
 * the exit status, and then end the application here. The window way installs the desktop services
 * before it builds the host, and returns straight from the host's loop.
 */
#include "platform/display/DisplayHost.h"

#include <cstdio>
#include <thread>

#include "platform/display/DesktopLocation.h"
#include "platform/display/DesktopOpener.h"
#include "platform/display/DesktopPickers.h"
#include "platform/display/NowPlayingMonitor.h"
#include "platform/display/Screenshot.h"
#include "platform/display/SoundPlayer.h"
#include "platform/display/WebModule.h"
#include "platform/display/WindowHost.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"

namespace platform::display {

int writeScreenshotAndReport(const std::string& path, bool portrait, double settleSeconds, const std::string& prefix) {
  foundation::Error error;
  if (!Screenshot::write(path, portrait, settleSeconds, &error)) {
    std::fprintf(stderr, "Could not write the screenshot: %s\n", error.localizedDescription().c_str());
    return 1;
  }
  // Printed only once the file is written, and flushed at once, since stdout into a pipe is
  // otherwise held back in a buffer.
  std::printf("%s%s\n", prefix.c_str(), path.c_str());
  std::fflush(stdout);
  return 0;
}

int runDisplayHost(ui::Application& application, const DisplayOptions& options) {
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s\n", options.error.c_str());
    return 2;
  }
  int status = 0;
  // The images the launch named decode on another core while the toolkit starts and the window opens,
  // instead of one after another inside the first frame.
  std::jthread decoding;
  // A jthread joins when it is destroyed, so every return below waits for the decoding. The
  // screenshot way leaves it empty, with nothing to join.
  if (options.screenshotPath.empty()) decoding = graphics::Image::decodeNamedImagesAhead();
  if (!options.screenshotPath.empty()) {
    status = writeScreenshotAndReport(options.screenshotPath, options.portrait, options.settleSeconds, "Wrote screenshot to ");
  } else if (WindowHost::displayAvailable()) {
    DesktopOpener::install();
    WebModule::install();
    SoundPlayer::installDeferred();
    DesktopPickers::install();
    NowPlayingMonitor::start();
    DesktopLocation::install();
    WindowHost host(application, options);
    return host.run();  // the host ends the application itself
  } else {
    status = writeScreenshotAndReport(options.fallbackScreenshotPath, options.portrait, options.settleSeconds,
                                      "No display: wrote screenshot to ");
  }
  application.enterBackground();
  application.terminate();
  return status;
}

}  // namespace platform::display
