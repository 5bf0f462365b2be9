/*
 * Turns the remaining arguments into an action, a launch URL and an error text, and words the help
 * and refusal messages. Reading takes two passes, the first looking only for help, the second
 * sorting options from the URL and stopping at the first mistake. Nothing is printed here; the
 * texts are returned to the caller.
 */
#include "CommandLine.h"

#include <filesystem>

namespace veltrin {

namespace {

std::string shortName(const std::string& program) {
  // Keeps the last path component, so /opt/bin/prog becomes prog; an empty string or a path ending
  // in a slash has none and takes the fallback.
  std::string name = std::filesystem::path(program).filename().string();
  return name.empty() ? "veltrin" : name;
}

}  // namespace

CommandLine CommandLine::read(const std::vector<std::string>& rest, const std::string& displayError) {
  CommandLine line;
  // Starts at 1 to skip the program's name. This pass must come first: in "--bad --help" the
  // second pass would stop at --bad and refuse.
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] == "--help" || rest[i] == "-h") {
      line.action = Action::Help;
      return line;
    }
  }
  for (std::size_t i = 1; i < rest.size() && line.error.empty(); ++i) {
    const std::string& argument = rest[i];
    // A lone "-" also counts as an unknown option, while an empty argument falls through and
    // leaves launchURL empty.
    if (!argument.empty() && argument[0] == '-') line.error = "unknown option '" + argument + "'";
    else if (!line.launchURL.empty()) line.error = "only one URL can be given ('" + argument + "' is a second)";
    else line.launchURL = argument;
  }
  // The display's error is used only when this pass found none, so a single mistake is reported.
  if (line.error.empty()) line.error = displayError;
  if (!line.error.empty()) {
    line.action = Action::Refuse;
    // A URL may have been accepted before the mistake was met; clearing it keeps a refused line
    // from carrying one.
    line.launchURL.clear();
  }
  return line;
}

std::string CommandLine::usage(const std::string& program) {
  return "Usage: " + shortName(program) +
         " [OPTION]... [URL]\n"
         "Runs Veltrin HD in a window, or draws its screen into a PNG where no display is present.\n"
         "\n"
         "  --screenshot FILE     draw the screen into FILE (a PNG) without a window, then end\n"
         "  --portrait            hold the device upright (the window and screenshots are landscape otherwise)\n"
         "  --report-first-frame  print the time from start to the first frame that shows a list's rows\n"
         "                        (the first frame, where the launch shows none within 3 s), then end\n"
         "  --report-pages        print that time too and go on, telling when the web pages are ready, when\n"
         "                        each page has loaded, and at the end that the program's threads have ended\n"
         "  --empty-window        measure a bare window instead of the home list\n"
         "  -h, --help            print this help, then end\n"
         "\n"
         "URL is a URL of the program's schemes to launch with (veltrincompose://Hello%20world, veltrindm://, ...),\n"
         "or any other link, opened as a tapped one: http and https in the browser; mailto in the mail program;\n"
         "ftp in the desktop's ftp program; any other scheme opens nothing.\n";
}

std::string CommandLine::refusal(const std::string& program, const std::string& error) {
  std::string name = shortName(program);
  return name + ": " + error + "\nTry '" + name + " --help' for the options.\n";
}

}  // namespace veltrin
