#include "GalleryRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "Classes/store/PageFonts.h"
#include "FindingBaseline.h"
#include "GalleryTour.h"
#include "HostileRows.h"
#include "LookChecks.h"
#include "NamePlaces.h"
#include "ScreenCases.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace veltrin::gallery {

using platform::display::Screenshot;

namespace {

// A fixed time on the status bar, so pictures of the same screens compare.
constexpr const char* kStatusBarTime = "9:41";

// The web views under `view` that show a page of a status's text, with their pages.
using ShownPages = std::set<std::pair<const platform::ui::WebView*, std::string>>;
void collectStatusPages(platform::ui::View& view, ShownPages& pages) {
  if (view.isHidden()) return;
  if (auto* web = dynamic_cast<platform::ui::WebView*>(&view);
      web && web->html().find(page_fonts::kParagraphOpen) != std::string::npos)
    pages.insert({web, web->html()});
  for (const auto& subview : view.subviews()) collectStatusPages(*subview, pages);
}

ShownPages statusPagesShown() {
  ShownPages pages;
  for (platform::ui::Window* window : platform::ui::Window::allWindows()) collectStatusPages(*window, pages);
  return pages;
}

}  // namespace

std::string GalleryRun::screenName(const std::string& screen, int theme, bool portrait) {
  return screen + "-" + std::to_string(theme) + "-" + (portrait ? "portrait" : "landscape");
}

namespace {

// Brings each screen of the run up in landscape in turn and hands it to `visit`, or to `unreached` when the
// tour cannot bring it up; how many it could not. `opening` sees the window just before each screen opens.
int tourScreens(GalleryTour& tour, const GalleryRun::Options& options, std::ostream& log,
                const std::function<void(const ScreenCase&)>& visit,
                const std::function<void(const ScreenCase&)>& unreached,
                const std::function<void()>& opening = {}) {
  int missed = 0;
  if (!tour.awaitHomeTimeline(60)) log << "the home timeline did not load (theme " << options.theme << ")\n";
  for (const auto& screen : ScreenCase::all()) {
    if (!options.only.empty() && std::find(options.only.begin(), options.only.end(), screen.name) == options.only.end())
      continue;
    Screenshot::orient(false);
    tour.closeAll();
    if (opening) opening();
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

// Turns the device, and brings the screen up again where the turn closes it.
void turnTo(bool portrait, GalleryTour& tour, const ScreenCase& screen, const GalleryRun::Options& options,
            std::ostream& log) {
  Screenshot::orient(portrait);
  GalleryTour::settle();
  if (portrait && screen.openInEachOrientation) {
    tour.closeAll();
    if (!screen.open(tour)) log << "not reached in portrait: " << screen.name << " (theme " << options.theme << ")\n";
  }
}

}  // namespace

int GalleryRun::run(GalleryTour& tour, const Options& options, std::ostream& log) {
  std::ofstream look(options.outFolder + "/look-" + std::to_string(options.theme) + ".txt", std::ios::trunc);
  ShownPages before;
  auto drawn = [&](const ScreenCase& screen) {
    // A check over every kind of page takes the kinds from the screens: one that brings up a page of a
    // status's text (one the tabs did not show before it) names the kinds it makes.
    if (screen.pages.empty()) {
      const ShownPages after = statusPagesShown();
      if (std::any_of(after.begin(), after.end(), [&](const auto& page) { return !before.count(page); }))
        look << FindingBaseline::line(LookFinding{screenName(screen.name, options.theme, false), "page-kinds-unnamed",
                                                  "WebView", "-", "shows a status's page but names no page kinds"},
                                      screen.issue)
             << "\n";
    }
    for (bool portrait : options.portraits) {
      turnTo(portrait, tour, screen, options, log);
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
    for (bool portrait : options.portraits) {
      std::string name = screenName(screen.name, options.theme, portrait);
      std::filesystem::remove(options.outFolder + "/" + name + ".png");
      look << "toured " << name << "\n"
           << FindingBaseline::line(LookFinding{name, "not-reached", "-", "-", "the tour could not bring it up"},
                                    screen.issue)
           << "\n";
    }
  };
  return tourScreens(tour, options, log, drawn, missing, [&] { before = statusPagesShown(); });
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

int GalleryRun::readHostileNames(GalleryTour& tour, const Options& options, std::ostream& log) {
  std::ofstream out(options.outFolder + "/hostile-names-" + std::to_string(options.theme) + ".txt", std::ios::trunc);
  auto read = [&](const ScreenCase& screen) {
    for (bool portrait : options.portraits) {
      turnTo(portrait, tour, screen, options, log);
      const std::string name = screenName(screen.name, options.theme, portrait);
      const NamePlaces::Reading reading = NamePlaces::read(platform::ui::Window::allWindows());
      out << "names " << name << " " << reading.names << "\n";
      // A fault in every row of a list is one fault.
      std::set<std::string> said;
      for (const auto& finding : reading.findings)
        if (said.insert(finding.where + finding.name).second)
          out << "misplaced " << name << " " << finding.where << ": " << finding.name << ": " << finding.detail << "\n";
    }
  };
  return tourScreens(tour, options, log, read, [](const ScreenCase&) {});
}

}  // namespace veltrin::gallery
