/*
 * Splits the command line in one pass into display settings and the words left over, which keep
 * their order. A bad screenshot option leaves an error text and the pass goes on, so the caller
 * decides what follows.
 */
#include "platform/display/DisplayOptions.h"

#include <cstdlib>

namespace platform::display {

DisplayOptions DisplayOptions::parse(std::vector<std::string>& arguments) {
  DisplayOptions options;
  std::vector<std::string> rest;
  // The word at index 0 is kept even if it reads like an option.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (i > 0 && argument == "--portrait") {
      options.portrait = true;
    } else if (i > 0 && argument == "--report-first-frame") {
      options.reportFirstFrame = true;
    } else if (i > 0 && argument == "--report-pages") {
      options.reportPages = true;
    } else if (i > 0 && argument == "--empty-window") {
      options.emptyWindow = true;
    } else if (i > 0 && argument == "--screenshot") {
      // A next word starting with two dashes counts as another option: `--screenshot --portrait`
      // sets the error and still turns portrait on, because the index has not moved.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1].rfind("--", 0) == 0) {
        options.error = "--screenshot needs a file name";
      } else {
        options.screenshotPath = arguments[++i];
      }
    } else if (i > 0 && argument.rfind("--screenshot=", 0) == 0) {
      options.screenshotPath = argument.substr(13);
      if (options.screenshotPath.empty()) options.error = "--screenshot needs a file name";
    } else {
      rest.push_back(argument);
    }
  }
  arguments = std::move(rest);
  const char* build = std::getenv("VELTRIN_BUILD_DIR");
  options.fallbackScreenshotPath = std::string(build && *build ? build : ".") + "/veltrin-screenshot.png";
  return options;
}

// Works on a copy, so argv keeps the display's words.
DisplayOptions DisplayOptions::parse(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return parse(arguments);
}

}  // namespace platform::display
