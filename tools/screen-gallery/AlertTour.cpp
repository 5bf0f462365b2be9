#include "AlertTour.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>

#include "GalleryTour.h"
#include "ScreenCases.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

namespace veltrin::gallery {

namespace ui = platform::ui;

namespace {

// Tells a press on the alert's button (a tap of the tour's that fell on the alert) from a close from code.
struct PressWatch : ui::AlertViewDelegate {
  bool pressed = false;
  void alertViewClickedButtonAtIndex(ui::AlertView&, int) override { pressed = true; }
};

// What lies on top of the window, in a person's words.
std::string describe(ui::View* top) {
  if (!top) return "nothing";
  if (dynamic_cast<ui::ActionSheet*>(top)) return "an action sheet";
  if (top->viewController()) return "a presented screen";
  return "a view (a popover, a panel)";
}

// "" when an alert is the top layer of `alert`'s window and takes a press in `alert`'s middle (a screen
// that asks a question of its own puts its alert above ours: an alert is on top all the same), else what
// lies on top.
std::string whatIsAbove(ui::AlertView& alert) {
  ui::Window* window = alert.window();
  const auto& layers = window->subviews();
  ui::View* top = layers.empty() ? nullptr : layers.back().get();
  ui::View* hit = window->hitTest(window->convertPointFromWindow({alert.frame().midX(), alert.frame().midY()}), nullptr);
  const bool onTop = dynamic_cast<ui::AlertView*>(top) != nullptr;
  const bool takesPress = hit && (hit->isDescendantOfView(&alert) || hit->isDescendantOfView(top));
  return onTop && takesPress ? "" : describe(top);
}

std::shared_ptr<ui::AlertView> makeAlert(const std::shared_ptr<PressWatch>& watch, const char* message) {
  return std::make_shared<ui::AlertView>("Veltrin", message, std::weak_ptr<ui::AlertViewDelegate>(watch), "Cancel",
                                         std::vector<std::string>{});
}

// The screen brought up while the alert is up; true when its taps were the alert's, so that it is to be
// brought up first.
bool bringUpUnder(GalleryTour& tour, const ScreenCase& screen, std::ostream& out) {
  auto watch = std::make_shared<PressWatch>();
  auto alert = makeAlert(watch, "Asked before the screen came up");
  alert->show();
  const bool reached = screen.open(tour);
  GalleryTour::settle();
  if (!alert->isVisible() && watch->pressed) {
    // On top, it took the tap meant for the screen under it.
    out << "pressed " << screen.name << ": a tap meant for the screen pressed the alert's button\n";
    return true;
  }
  if (!alert->isVisible() || !alert->window()) {
    out << "not reached " << screen.name << "\n";
    alert->dismissWithClickedButtonIndex(0, false);
    return false;
  }
  const std::string above = whatIsAbove(*alert);
  const bool held = above.empty() && !reached;
  // A screen reached through taps inside a sheet stops at the sheet: the alert holds those taps, as it
  // should, and the sheet under it is checked here, the screen itself once brought up first.
  if (held) {
    out << "held " << screen.name << ": its later taps held by the alert\n";
  } else if (above.empty()) {
    out << "above " << screen.name << "\n";
  } else {
    out << "under " << screen.name << ": " << above << "\n";
  }
  alert->dismissWithClickedButtonIndex(0, false);
  return held;
}

// The screen brought up first, then the alert put up over it.
void putUpOver(GalleryTour& tour, const ScreenCase& screen, std::ostream& out) {
  tour.closeAll();
  if (!screen.open(tour)) {
    out << "unchecked " << screen.name << ": it did not come up without the alert either\n";
    return;
  }
  GalleryTour::settle();
  auto watch = std::make_shared<PressWatch>();
  auto alert = makeAlert(watch, "Asked over the screen");
  alert->show();
  GalleryTour::settle();
  if (!alert->isVisible() || !alert->window()) {
    out << "not reached " << screen.name << ": the alert put up after it went\n";
  } else {
    const std::string above = whatIsAbove(*alert);
    if (above.empty()) out << "above " << screen.name << ": put up after it\n";
    else out << "under " << screen.name << ": " << above << ", put up after it\n";
  }
  alert->dismissWithClickedButtonIndex(0, false);
}

}  // namespace

void AlertTour::run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only) {
  std::ofstream out(outFolder + "/alert.txt", std::ios::trunc);
  for (const auto& screen : ScreenCase::all()) {
    if (!only.empty() && std::find(only.begin(), only.end(), screen.name) == only.end()) continue;
    tour.closeAll();
    if (bringUpUnder(tour, screen, out)) putUpOver(tour, screen, out);
  }
  tour.closeAll();
}

bool AlertTour::check(const std::string& toured, std::ostream& out) {
  bool clean = true;
  int checked = 0, afterTheScreen = 0;
  std::istringstream lines(toured);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (line.rfind("above ", 0) == 0) {
      ++checked;
      continue;
    }
    // Held or pressed as it should be: the screen is checked on its next line, with the alert put up after it.
    if (line.rfind("held ", 0) == 0 || line.rfind("pressed ", 0) == 0) {
      ++afterTheScreen;
      continue;
    }
    out << (line.rfind("unchecked ", 0) == 0 ? "a screen was not checked: " : "the alert does not stay on top: ")
        << line << "\n";
    clean = false;
  }
  out << checked << " screens checked under the alert (" << afterTheScreen
      << " of them with the alert put up after the screen: their taps were the alert's)\n";
  if (checked == 0) out << "no screen was toured\n";
  return clean && checked > 0;
}

}  // namespace veltrin::gallery
