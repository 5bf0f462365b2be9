/*
 * Finds out what the Esc key does by counting the layers over the tabs before and after pressing
 * it. The tour side visits the screens, sends the key through the keyboard router, compares the
 * two counts and writes a line of text for the outcome. The checking side reads those lines back
 * and holds them against a list of screens that are meant to keep Esc. The two sides share nothing
 * but the wording of the lines, so a changed word or colon in one must be changed in the other.
 */
#include "EscTour.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "GalleryTour.h"
#include "ScreenCases.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TabBarController.h"

namespace veltrin::gallery {

namespace ui = platform::ui;

namespace {

// How many layers are up over the tabs: alerts, action sheets, popovers, presented screens and the screens
// pushed in them; with what lies on top, for a line that says what kept Esc.
struct Layers {
  // Screens inside a navigation controller count one by one: a presented stack of three adds 3, so
  // going back one screen lowers the count by 1 and closing the stack lowers it by 3.
  int count = 0;
  std::string top;
  // The navigation controller of the topmost presented screen or popover, and how many screens it holds:
  // more than one when the screen on top was pushed inside it.
  std::shared_ptr<ui::NavigationController> topStack;
  // Stays 0 when the topmost presented screen or popover holds no navigation controller.
  std::size_t stackDepth = 0;
};

// Goes through the kinds of layer from the lowest to the highest, each overwriting `top`, so the
// last kind found names what lies on top. Sheets and alerts change `top` but leave topStack and
// stackDepth as they were, so those still describe the screen or popover beneath.
Layers layersOver(ui::TabBarController& tabs) {
  Layers layers;
  auto add = [&](std::size_t n, const std::string& what) {
    if (n == 0) return;
    layers.count += int(n);
    layers.top = what;
  };
  // Presented from the tabs, or from the tab's own screen (as its pane's links present).
  for (ui::ViewController* presented : {static_cast<ui::ViewController*>(&tabs), tabs.selectedViewController().get()}) {
    // Follows the chain of presented controllers to its end. A null start, when no tab is
    // selected, ends the loop at once.
    while (presented) {
      auto next = presented->modalViewController();
      presented = next.get();
      if (!presented) break;
      ++layers.count;
      auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(next);
      auto shown = navigation ? navigation->topViewController() : nullptr;
      // The controller itself was counted just above, so only the screens beyond the first are
      // added.
      if (navigation) layers.count += int(navigation->viewControllers().size()) - 1;
      layers.top = "the screen \"" + (shown ? shown->title() : presented->title()) + "\"";
      layers.topStack = navigation;
      layers.stackDepth = navigation ? navigation->viewControllers().size() : 0;
    }
  }
  // A popover, and the screens pushed inside it (the settings' choices).
  for (const auto& popover : ui::Popover::visiblePopovers()) {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(popover->contentViewController());
    const std::size_t depth = navigation ? navigation->viewControllers().size() : 0;
    // A popover without a navigation controller has depth 0 but is still one layer, hence the
    // minimum of 1.
    add(std::max<std::size_t>(depth, 1), depth > 1 ? "the screen \"" + navigation->topViewController()->title() + "\" in a popover"
                                                   : "a popover");
    layers.topStack = navigation;
    layers.stackDepth = depth;
  }
  add(ui::ActionSheet::visibleSheets().size(), "an action sheet");
  add(ui::AlertView::visibleAlerts().size(), "an alert");
  return layers;
}

}  // namespace

void EscTour::run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only) {
  std::ofstream out(outFolder + "/esc.txt", std::ios::trunc);
  tour.visitScreens(only, out, [&](const ScreenCase& screen) {
    const Layers before = layersOver(tour.tabs());
    // With nothing over the tabs the key is not pressed at all.
    if (before.count == 0) {
      out << "not presented " << screen.name << "\n";
      return;
    }
    // Drawn a while ago, as a person sees it before pressing the key.
    const double now = platform::foundation::Clock::monotonic();
    platform::display::KeyboardRouter::screenDrawn(now - 1);
    platform::display::TouchTranslator touches;
    platform::display::KeyboardRouter::escape({now, false}, touches);
    // The layers are counted again only after settling, so that the effect of the key has come
    // through.
    GalleryTour::settle();
    const Layers after = layersOver(tour.tabs());
    // The text of `top` matters here: an alert, an action sheet or a popover on its first screen
    // takes Esc itself, so the depth of a stack beneath it must not make this a pushed screen.
    const bool pushed = before.stackDepth > 1 && before.count > 0 && before.top.rfind("the screen", 0) == 0;
    // Going back means the same controller with exactly one screen fewer: depth 2 and count 2
    // become 1 and 1. If the whole stack went, count 2 becomes 0 and the line says "closes past"
    // with 2 screens. `before` shares ownership of the controller, so a new one cannot turn up at
    // the same address and pass for it.
    const bool wentBack = after.topStack == before.topStack && after.stackDepth + 1 == before.stackDepth &&
                          after.count + 1 == before.count;
    if (pushed && wentBack)
      out << "goes back " << screen.name << "\n";
    else if (pushed && after.count < before.count)
      out << "closes past " << screen.name << ": " << before.count - after.count << " screens\n";
    else if (after.count < before.count)
      out << "closes " << screen.name << "\n";
    else if (after.count > before.count)
      out << "asks " << screen.name << ": " << after.top << "\n";  // a Close that asks first (a composer's text)
    else
      out << "keeps " << screen.name << ": " << before.top << "\n";
  });
}

// Reads the list of keepers first, then judges the toured lines one by one, and last looks for
// keepers that no line mentioned. Problems are gathered rather than stopping the check, except for
// a list that cannot be opened.
bool EscTour::check(const std::string& toured, const std::string& keepersPath, std::ostream& out) {
  std::map<std::string, std::string> keepers;  // name, why
  bool clean = true;
  std::ifstream list(keepersPath);
  if (!list) {
    out << "cannot read " << keepersPath << "\n";
    return false;
  }
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t hash = line.find('#');
    std::istringstream words(line.substr(0, hash));
    std::string name;
    words >> name;
    std::string why = hash == std::string::npos ? "" : line.substr(hash + 1);
    // A reason made of spaces counts as none. The name is still recorded below, so the same screen
    // is not reported a second time as missing from the list.
    if (why.find_first_not_of(' ') == std::string::npos) {
      out << keepersPath << ": " << name << " is named without a reason\n";
      clean = false;
    }
    keepers[name] = why;
  }
  std::map<std::string, bool> seen;
  std::istringstream lines(toured);
  for (std::string line; std::getline(lines, line);) {
    // Gives the rest of the line after `head`, or an empty string if the line starts otherwise.
    // "closes past " has to be tried before "closes ", which would match it too.
    auto after = [&](const std::string& head) { return line.rfind(head, 0) == 0 ? line.substr(head.size()) : ""; };
    if (std::string name = after("keeps "); !name.empty()) {
      // A "keeps" line must hold a colon, or substr would throw. "keeps home: an alert" splits
      // into the name "home" and ": an alert", which is printed right after the name.
      std::string what = name.substr(name.find(':'));
      name = name.substr(0, name.find(':'));
      seen[name] = true;
      if (!keepers.count(name)) {
        out << "Esc closes nothing on " << name << what << ", and " << keepersPath << " does not say why\n";
        clean = false;
      }
    } else if (std::string past = after("closes past "); !past.empty()) {
      const std::string name = past.substr(0, past.find(':'));
      seen[name] = true;
      // The text after the colon brings its own leading space, as in " 2 screens".
      out << "Esc on " << name << ", pushed inside a presented stack or popover, closes" << past.substr(past.find(':') + 1)
          << " where its back button goes back one\n";
      clean = false;
    } else if (std::string back = after("goes back "); !back.empty()) {
      seen[back] = true;
      if (keepers.count(back)) {
        out << "Esc acts on " << back << " now: take it out of " << keepersPath << "\n";
        clean = false;
      }
    } else if (std::string closes = after("closes ") + after("asks "); !closes.empty()) {
      // At most one of the two heads matched, so the sum is that one's rest. An "asks" line loses
      // what follows its colon; a "closes" line has none and is kept whole.
      closes = closes.substr(0, closes.find(':'));
      seen[closes] = true;
      if (keepers.count(closes)) {
        out << "Esc acts on " << closes << " now: take it out of " << keepersPath << "\n";
        clean = false;
      }
    } else if (std::string unreached = after("not reached "); !unreached.empty()) {
      // Marked as seen so that a keeper the tour failed to reach is not also called unknown below.
      seen[unreached] = true;
      out << "not reached, so Esc was not tried: " << unreached << "\n";
      clean = false;
    } else if (std::string plain = after("not presented "); !plain.empty()) {
      seen[plain] = true;
      if (keepers.count(plain)) {
        out << plain << " shows nothing over the tabs: take it out of " << keepersPath << "\n";
        clean = false;
      }
    }
  }
  // A keeper without a line is taken to be no screen at all, so `toured` has to come from a tour
  // of every screen.
  for (const auto& [name, why] : keepers) {
    if (seen.count(name)) continue;
    out << keepersPath << " names " << name << ", which is no screen of the gallery\n";
    clean = false;
  }
  return clean;
}

}  // namespace veltrin::gallery
