// The program's entry: runs the application shell with the URL it was given, if any.
#include <csignal>
#include <iostream>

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
  if (argc > 1) settings.launchURL = argv[1];
  veltrin::ShellProgram program(std::move(settings));
  return program.run(std::cout, std::cerr);
}
