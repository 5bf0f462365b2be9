/*
 * Searches a window's view tree for a table with visible cells, and prints how long after the
 * process's start a frame was drawn. print takes the time elapsed by now, takes off the frame's
 * age, then formats and flushes the line.
 */
#include "platform/display/FirstFrameReport.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/foundation/ProcessStat.h"
#include "platform/foundation/Text.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace platform::display {

namespace {

bool showsRows(const ui::View* root) {
  if (!root || root->isHidden()) return false;
  if (auto* table = dynamic_cast<const ui::TableView*>(root)) {
    // A table with no visible cells is still searched below.
    if (!const_cast<ui::TableView*>(table)->visibleCells().empty()) return true;
  }
  for (const auto& child : root->subviews())
    if (showsRows(child.get())) return true;
  return false;
}

}  // namespace

bool FirstFrameReport::showsListRows(const ui::Window* window) { return showsRows(window); }

double FirstFrameReport::millisecondsSinceProcessStart() {
  const auto stat = foundation::ProcessStat::of(::getpid());
  const std::string field = stat ? stat->field(foundation::ProcessStat::kStartTime) : std::string();
  if (field.empty()) return -1;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  // Both times count from boot: at 100 ticks a second a start of 250000 is 2500 s, so 2500.7 s now
  // gives 700 ms.
  double started = std::stod(field) / double(sysconf(_SC_CLK_TCK));
  return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started) * 1000;
}

std::string FirstFrameReport::line(double milliseconds) {
  return foundation::text::format("first frame %.1f ms\n", milliseconds);
}

void FirstFrameReport::print(double secondsAgo) {
  std::fputs(line(millisecondsSinceProcessStart() - secondsAgo * 1000).c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace platform::display
