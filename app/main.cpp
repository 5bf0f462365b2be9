// The program's entry: runs the application shell with the URL it was given, if any.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "ShellProgram.h"
#include "platform/foundation/RunLoop.h"

namespace {

extern "C" void onSignal(int) { veltrin::ShellProgram::requestTermination(); }

}  // namespace

int main(int argc, char** argv) {
  platform::foundation::RunLoop::makeMainThread();
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  veltrin::ShellProgram::Settings settings = veltrin::ShellProgram::Settings::fromEnvironment();
  // The display's own arguments (--screenshot FILE, --portrait) first; what is left may be a launch URL.
  std::vector<std::string> arguments(argv, argv + argc);
  settings.display.headless = false;
  settings.display.display = platform::display::DisplayOptions::parse(arguments);
  if (arguments.size() > 1) settings.launchURL = arguments[1];
  veltrin::ShellProgram program(std::move(settings));
  return program.run(std::cout, std::cerr);
}
