#pragma once
// What the program's command line asks for once the display has taken its own options: help, or a run
// with at most one launch URL. Anything else that looks like an option, or a second URL, is refused with
// a line saying what was wrong, as command-line programs do, before anything starts.
#include <string>
#include <vector>

namespace veltrin {

struct CommandLine {
  enum class Action { Run, Help, Refuse };
  Action action = Action::Run;
  std::string launchURL;
  std::string error;  // with Refuse: what was wrong

  // `rest`: the arguments the display left (the program's name first); `displayError`: what the display
  // found wrong with its own. Help wins over any mistake, so that it can always be had.
  static CommandLine read(const std::vector<std::string>& rest, const std::string& displayError);
  // The options, for --help; `program` is the name the program was started by.
  static std::string usage(const std::string& program);
  // The lines for a refused command line.
  static std::string refusal(const std::string& program, const std::string& error);
};

}  // namespace veltrin
