#pragma once
// What the program's command line asks of the display: `--screenshot FILE` draws the screen into a PNG
// without opening a window, `--portrait` holds the device upright (the window and screenshots are
// landscape otherwise). `--report-first-frame` prints the time from the process's start to the first
// frame that shows a list's rows (or, with `--empty-window`, to the first frame of a window holding
// nothing; or to the first frame, where the launch shows no rows within a few seconds) and ends the
// program: the start-up measure. `--report-pages` prints that line too but goes on,
// telling as well when the web pages are ready and when each page has loaded: the first page's measure.
#include <string>
#include <vector>

namespace platform::display {

struct DisplayOptions {
  std::string screenshotPath;  // empty: show a window when a display exists
  bool portrait = false;
  // Where the screenshot goes when there is no display and none was asked for.
  std::string fallbackScreenshotPath;
  // The longest the headless path waits for the run loop to fall idle before drawing.
  double settleSeconds = 10;
  bool reportFirstFrame = false;
  bool reportPages = false;
  bool emptyWindow = false;
  std::string error;  // set when the arguments could not be understood

  // Takes the display's arguments out of `arguments` (the program name first) and leaves the rest.
  static DisplayOptions parse(std::vector<std::string>& arguments);
  static DisplayOptions parse(int argc, char** argv);
};

}  // namespace platform::display
