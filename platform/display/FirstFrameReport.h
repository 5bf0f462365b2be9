#pragma once
// The start-up measure of `--report-first-frame`: whether a frame shows a list's rows, and the line that
// reports the time from the process's start to it (or to the first frame, where none shows rows).
#include <string>

namespace platform::ui {
class Window;
}

namespace platform::display {

class FirstFrameReport {
 public:
  // Whether some list in `root` (a window) shows rows in its visible cells.
  static bool showsListRows(const ui::Window* window);
  // Milliseconds since the kernel started this process (its start is kept in clock ticks since boot).
  static double millisecondsSinceProcessStart();
  // "first frame <ms> ms" with a decimal point in every locale: scripts read it.
  static std::string line(double milliseconds);
  // Prints the line of the time since the process's start on standard output, for a frame drawn
  // `secondsAgo` seconds before now.
  static void print(double secondsAgo = 0);
};

}  // namespace platform::display
