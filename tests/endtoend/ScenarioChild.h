#pragma once
// The child side of the end-to-end tests: the test program, started again with a scenario's name, runs the
// program's own entry (ShellProgram) in a data home the parent keeps across children, drives the launched
// screens headless, and reports what it sees as lines on the pipe the parent gave it. Commands from the
// parent (one per line) arrive on standard input; waiting for one keeps the run loop turning.
#include <functional>
#include <map>
#include <string>

namespace veltrin {
class TimeLineView;
class VeltrinHDAppDelegate;
}  // namespace veltrin

namespace veltrin::endtoend {

class ScenarioChild {
 public:
  using Body = std::function<int(ScenarioChild&)>;

  // Whether `argv` asks for a child run; then `runChild` is the program's whole work.
  static bool isChildRun(int argc, char** argv);
  static int runChild(int argc, char** argv);
  // Scenario bodies by name; each runs after the launch and returns the exit status.
  static void add(const std::string& name, Body body);

  // One progress line to the parent.
  void report(const std::string& line);
  // Runs the loop until the parent sends `command` or `seconds` pass.
  bool awaitCommand(const std::string& command, double seconds = 240);
  // Runs the loop until `done` holds or `seconds` pass.
  bool runUntil(const std::function<bool()>& done, double seconds = 120);

  // Whether the parent started the child upright (VELTRIN_E2E_PORTRAIT), as --portrait starts the program:
  // the launch and the window both hold the device so.
  static bool startsUpright();

  VeltrinHDAppDelegate& delegate();
  TimeLineView& home();
  // Waits for the home list's request to end (it may not have started yet: `started` says it was sent).
  bool awaitHomeIdle(double seconds = 120);
  // The home list as "id,id,gap:id,…", newest first.
  std::string homeRows();
  // The text of the notice panel on screen, empty when none shows.
  std::string noticeText();

 private:
  static std::map<std::string, Body>& bodies();
  int reportFd_ = -1;
  std::string commands_;
};

}  // namespace veltrin::endtoend
