#include "OlderPageTour.h"

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "Classes/timeline/TimeLineView.h"
#include "GalleryTour.h"
#include "ScreenCases.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/TestResponder.h"
#include "platform/ui/TableView.h"

namespace veltrin::gallery {

namespace {

using platform::display::TouchTranslator;
using platform::net::TestResponder;

// Turns ending at the last row once the older pages ran out, the one that found it so included.
constexpr int kTurnsAtTheEnd = 4;
// Turns at most, for a timeline whose older pages do not run out soon (the home timeline's many pages).
constexpr int kMostTurns = 8;
// How long a stopped wheel waits for the screen to ask: the turn's end, the list's glide and the screen's
// own delay take well under a second.
constexpr double kAskWithin = 2.0;

void pause(double seconds) {
  platform::foundation::RunLoop::main().runUntil([] { return false; }, seconds);
}

// The wheel turned down over the list until it stands at its last row, and one notch more there.
void turnToTheEnd(TouchTranslator& wheel, platform::ui::TableView& table) {
  const auto shown = table.convertRectToView(table.bounds(), nullptr);
  const platform::graphics::Point at{shown.midX(), shown.midY()};
  for (int step = 0; step < 5000 && table.contentOffset().y < table.maximumContentOffset().y; ++step) {
    wheel.wheel(at, 0, 4 * TouchTranslator::kWheelStep);
    pause(0.01);
  }
  wheel.wheel(at, 0, TouchTranslator::kWheelStep);
}

void wheelAtTheEnd(TimeLineView& timeline, const std::string& name, std::ostream& out) {
  std::map<std::string, int> asked;
  int requests = 0;
  TestResponder::Scope noting([&](const platform::net::URLRequest& request) -> std::optional<TestResponder::Response> {
    const std::string url = request.url().absoluteString();
    if (url.find("max_id=") != std::string::npos) {
      ++asked[request.httpMethod() + " " + url];
      ++requests;
    }
    return std::nullopt;  // the request goes on to the service
  });
  auto& loop = platform::foundation::RunLoop::main();
  TouchTranslator wheel;
  bool ended = false;
  int turnsAtTheEnd = 0;
  for (int turn = 0; turn < kMostTurns && turnsAtTheEnd < kTurnsAtTheEnd; ++turn) {
    turnToTheEnd(wheel, *timeline.tableView);
    const std::size_t rows = timeline.shownList().size();
    const int before = requests;
    loop.runUntil([&] { return requests > before; }, kAskWithin);
    loop.runUntil([&] { return !timeline.twitterClient; }, 30);
    if (requests == before && !ended) break;  // the wheel pages nothing here
    if (requests > before && timeline.shownList().size() == rows) ended = true;
    if (ended) ++turnsAtTheEnd;
  }
  for (const auto& [request, times] : asked)
    if (times > 1) out << "twice " << name << " " << request << " (" << times << " times)\n";
  out << (ended ? "ended " : requests > 0 ? "paged " : "unpaged ") << name << " " << requests << "\n";
}

}  // namespace

void OlderPageTour::run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only) {
  std::ofstream out(outFolder + "/older-pages.txt", std::ios::trunc);
  // A tab's screen once, whichever of its cases brings it up first.
  std::set<const TimeLineView*> wheeled;
  tour.visitScreens(only, out, [&](const ScreenCase& screen) {
    auto* timeline = dynamic_cast<TimeLineView*>(&tour.selectedScreen());
    const bool shown = timeline && !tour.presentsSomething() && timeline->tableView && timeline->tableView->window() &&
                       !timeline->shownList().empty();
    if (!shown || !wheeled.insert(timeline).second) {
      out << "none " << screen.name << "\n";
      return;
    }
    wheelAtTheEnd(*timeline, screen.name, out);
  });
}

bool OlderPageTour::check(const std::string& toured, std::ostream& out) {
  std::istringstream lines(toured);
  int ended = 0, twice = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ended ", 0) == 0) ++ended;
    if (line.rfind("twice ", 0) == 0) {
      ++twice;
      out << line << "\n";
    }
  }
  if (ended == 0) out << "no timeline's older pages ran out\n";
  return ended > 0 && twice == 0;
}

}  // namespace veltrin::gallery
