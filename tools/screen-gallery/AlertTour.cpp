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

}  // namespace

void AlertTour::run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only) {
  std::ofstream out(outFolder + "/alert.txt", std::ios::trunc);
  for (const auto& screen : ScreenCase::all()) {
    if (!only.empty() && std::find(only.begin(), only.end(), screen.name) == only.end()) continue;
    tour.closeAll();
    auto watch = std::make_shared<PressWatch>();
    auto alert = std::make_shared<ui::AlertView>("Veltrin", "Asked before the screen came up",
                                                 std::weak_ptr<ui::AlertViewDelegate>(watch), "Cancel",
                                                 std::vector<std::string>{});
    alert->show();
    const bool reached = screen.open(tour);
    GalleryTour::settle();
    ui::Window* window = alert->window();
    if (!alert->isVisible() && watch->pressed) {
      // On top, it took the tap meant for the screen under it.
      out << "above " << screen.name << ": a tap meant for the screen pressed the alert's button\n";
      continue;
    }
    if (!alert->isVisible() || !window) {
      out << "not reached " << screen.name << "\n";
      alert->dismissWithClickedButtonIndex(0, false);
      continue;
    }
    // A screen that asks a question of its own puts its alert above ours: an alert is on top all the same.
    const auto& layers = window->subviews();
    ui::View* top = layers.empty() ? nullptr : layers.back().get();
    ui::View* hit = window->hitTest(window->convertPointFromWindow({alert->frame().midX(), alert->frame().midY()}), nullptr);
    const bool onTop = dynamic_cast<ui::AlertView*>(top) != nullptr;
    const bool takesPress = hit && (hit->isDescendantOfView(alert.get()) || hit->isDescendantOfView(top));
    // A screen reached through taps inside a sheet stops at the sheet: the alert holds those taps, as it
    // should, and the sheet that came up under it is what is checked.
    if (onTop && takesPress) out << "above " << screen.name << (reached ? "" : ": its later taps held by the alert") << "\n";
    else out << "under " << screen.name << ": " << describe(top) << "\n";
    alert->dismissWithClickedButtonIndex(0, false);
  }
  tour.closeAll();
}

bool AlertTour::check(const std::string& toured, std::ostream& out) {
  bool clean = true, any = false;
  std::istringstream lines(toured);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("above ", 0) == 0) {
      any = true;
      continue;
    }
    if (line.empty()) continue;
    out << "the alert does not stay on top: " << line << "\n";
    clean = false;
  }
  if (!any) out << "no screen was toured\n";
  return clean && any;
}

}  // namespace veltrin::gallery
