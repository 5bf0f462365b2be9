#pragma once
// The real program on a test display, to be quit while it waits on a host: started in a data home of its own
// with its service wherever the test says, then ended by the window manager's close or by SIGTERM. What the
// end shows: the exit status, how long it took, when the program said its threads had ended (--report-pages)
// and what it wrote to stderr.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace veltrin::testing {

class XvfbFixture;

class QuittingProgram {
 public:
  enum class Quit { CloseWindow, Terminate };
  struct Ending {
    int status = -1;                // -1 while it still runs
    double took = 0;                // seconds from the quit to the process's end
    double threadsEndedAfter = -1;  // seconds from the quit to its "threads ended", -1 if never said
    std::string err;
  };
  // The program's start on a loaded machine, its sanitized build included.
  static constexpr double kStartSeconds = 120;
  // The promise: the program ends within this of a close or SIGTERM, whatever it waits on.
  static constexpr double kQuitSeconds = 2;

  QuittingProgram() = default;
  ~QuittingProgram();
  QuittingProgram(const QuittingProgram&) = delete;
  QuittingProgram& operator=(const QuittingProgram&) = delete;

  // Starts the program with `arguments` on the display, in the data home `dataHome`, with `environment`
  // ("NAME=value") added to the test's own, whose service and account settings it drops.
  void start(const std::string& dataHome, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment);
  // The program's window once shown and fully up (its web pages ready); 0 when it never got there.
  unsigned long windowWhenUp();
  std::string out() const;
  // Closes the window as a window manager's close button does, or sends SIGTERM; whether it was asked.
  bool quit(Quit how, unsigned long window);
  // How the program ended after the last quit, waiting at most `seconds`.
  Ending ending(double seconds = kStartSeconds);

 private:
  pid_t pid_ = -1;
  std::string outFile_, errFile_;
  std::chrono::steady_clock::time_point asked_;
};

// For a test's set-up: the program built, xdotool there to close its window, and `display` started; a fatal
// failure names what is missing.
void startDisplayForProgram(XvfbFixture& display);

// The end the promise asks for: status 0, within kQuitSeconds, every thread of the program ended before its
// exit, nothing from the sanitizers. The sanitized build's own exit work (its leak check) comes after the
// program's: there the program's part is held to the bound and the rest is only recorded.
void expectPromptCleanEnd(const QuittingProgram::Ending& ending, const std::string& label);

}  // namespace veltrin::testing
