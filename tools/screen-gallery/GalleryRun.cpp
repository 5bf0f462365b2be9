#include "GalleryRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>

#include "FindingBaseline.h"
#include "GalleryTour.h"
#include "HostileRows.h"
#include "LookChecks.h"
#include "ScreenCases.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/Window.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace veltrin::gallery {

using platform::display::Screenshot;

namespace {

// A fixed time on the status bar, so pictures of the same screens compare.
constexpr const char* kStatusBarTime = "9:41";

}  // namespace

std::string GalleryRun::screenName(const std::string& screen, int theme, bool portrait) {
  return screen + "-" + std::to_string(theme) + "-" + (portrait ? "portrait" : "landscape");
}

namespace {

// Brings each screen of the run up in landscape in turn and hands it to `visit`, or to `unreached` when the
// tour cannot bring it up; how many it could not.
int tourScreens(GalleryTour& tour, const GalleryRun::Options& options, std::ostream& log,
                const std::function<void(const ScreenCase&)>& visit,
                const std::function<void(const ScreenCase&)>& unreached) {
  int missed = 0;
  if (!tour.awaitHomeTimeline(60)) log << "the home timeline did not load (theme " << options.theme << ")\n";
  for (const auto& screen : ScreenCase::all()) {
    if (!options.only.empty() && std::find(options.only.begin(), options.only.end(), screen.name) == options.only.end())
      continue;
    Screenshot::orient(false);
    tour.closeAll();
    if (screen.open(tour)) {
      visit(screen);
      continue;
    }
    log << "not reached: " << screen.name << " (theme " << options.theme << ")\n";
    ++missed;
    unreached(screen);
  }
  Screenshot::orient(false);
  tour.closeAll();
  return missed;
}

}  // namespace

int GalleryRun::run(GalleryTour& tour, const Options& options, std::ostream& log) {
  std::ofstream look(options.outFolder + "/look-" + std::to_string(options.theme) + ".txt", std::ios::trunc);
  auto drawn = [&](const ScreenCase& screen) {
    for (bool portrait : {false, true}) {
      Screenshot::orient(portrait);
      GalleryTour::settle();
      if (portrait && screen.openInEachOrientation) {
        tour.closeAll();
        if (!screen.open(tour)) log << "not reached in portrait: " << screen.name << " (theme " << options.theme << ")\n";
      }
      auto picture = Screenshot::capture(kStatusBarTime);
      std::string name = screenName(screen.name, options.theme, portrait);
      std::string path = options.outFolder + "/" + name + ".png";
      platform::foundation::Error error;
      auto png = picture.encodePNG(&error);
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
      if (!file) log << "cannot write " << path << "\n";
      look << "toured " << name << "\n";
      auto findings = LookChecks::run(name, platform::ui::Window::allWindows(), picture, tour.presentsSomething());
      if (!portrait && !platform::ui::Device::isLandscape(platform::ui::Application::shared().statusBarOrientation()))
        findings.push_back(LookFinding{name, "does-not-turn", tour.screensRefusingLandscape(), "-", "stays in portrait"});
      for (const auto& finding : findings) look << FindingBaseline::line(finding, screen.issueOf(finding)) << "\n";
    }
  };
  // A screen the tour cannot bring up is a finding too: its way in is broken or its data missing.
  auto missing = [&](const ScreenCase& screen) {
    for (bool portrait : {false, true}) {
      std::string name = screenName(screen.name, options.theme, portrait);
      std::filesystem::remove(options.outFolder + "/" + name + ".png");
      look << "toured " << name << "\n"
           << FindingBaseline::line(LookFinding{name, "not-reached", "-", "-", "the tour could not bring it up"},
                                    screen.issue)
           << "\n";
    }
  };
  return tourScreens(tour, options, log, drawn, missing);
}

int GalleryRun::readHostileRows(GalleryTour& tour, const Options& options, std::ostream& log) {
  std::ofstream out(options.outFolder + "/hostile-rows-" + std::to_string(options.theme) + ".txt", std::ios::trunc);
  std::set<std::string> rowsRead;
  auto read = [&](const ScreenCase& screen) {
    GalleryTour::settle();
    const HostileRows::Reading reading = HostileRows::read(platform::ui::Window::allWindows(), rowsRead);
    for (const auto& kind : reading.rowKinds) out << "rows " << screen.name << " " << kind << "\n";
    for (const auto& finding : reading.findings)
      out << "hostile " << screen.name << " " << finding.rowKind << ": " << finding.status << ": " << finding.detail
          << "\n";
  };
  return tourScreens(tour, options, log, read, [](const ScreenCase&) {});
}

}  // namespace veltrin::gallery
