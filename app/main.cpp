// The program's entry: runs the application shell with the URL it was given, if any.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ProgramExit.h"
#include "ShellProgram.h"
#include "platform/display/DisplayHost.h"
#include "platform/foundation/ProcessEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

extern "C" void onSignal(int) { veltrin::ShellProgram::requestTermination(); }

}  // namespace

// Fontconfig, Pango and GTK keep per-process caches for the program's whole life (the screen is drawn
// with them); under the leak checker of a sanitized build those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libgtk-4.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libjavascriptcoregtk-6.0.so\n"
         // A name lookup runs on its own detached thread; one still waiting on the resolver when the
         // process ends leaves the C library's per-thread resolver state behind.
         "leak:__res_context_send\n";
}

int main(int argc, char** argv) {
  // First, while the process has no other thread: every name the program sets or removes in its
  // environment (the toolkit starts later beside the launch's own threads).
  platform::foundation::ProcessEnvironment::prepare();
  // The display's own arguments (--screenshot FILE, --portrait, ...) first; what is left may be a launch
  // URL. Help and a command line that cannot be understood end here, before anything starts.
  std::vector<std::string> arguments(argv, argv + argc);
  platform::display::DisplayOptions display = platform::display::DisplayOptions::parse(arguments);
  const std::string name = argc > 0 ? argv[0] : "veltrin";
  veltrin::CommandLine line = veltrin::CommandLine::read(arguments, display.error);
  if (line.action == veltrin::CommandLine::Action::Help) {
    std::cout << veltrin::CommandLine::usage(name);
    return 0;
  }
  if (line.action == veltrin::CommandLine::Action::Refuse) {
    std::cerr << veltrin::CommandLine::refusal(name, line.error);
    return 2;
  }

  platform::foundation::RunLoop::makeMainThread();
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  veltrin::ShellProgram::Settings settings = veltrin::ShellProgram::Settings::fromEnvironment();
  settings.display.headless = false;
  settings.display.display = display;
  if (settings.display.display.emptyWindow) {
    // A window with nothing in it, no account and no service: what start-up costs before the system's own.
    platform::ui::Application& application = platform::ui::Application::shared();
    auto window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    application.launch();
    return platform::display::runDisplayHost(application, settings.display.display);
  }
  settings.launchURL = line.launchURL;
  veltrin::ShellProgram program(std::move(settings));
  const int status = program.run(std::cout, std::cerr);
  return veltrin::ProgramExit::finish(status, display.reportPages, std::cout, std::cerr);
}
