// The child that turns the real window: it picks every tab with a click on the tab bar, turns the device
// with Ctrl+R (and once by resizing the window across square), and reports how the screen on top is laid
// out after each turn; on the home tab it also opens a form sheet, a page sheet and a popover from their
// toolbar buttons in each orientation and reports where they show.
#include <cstdio>
#include <sstream>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "app/WindowOutline.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PopoverPlacement.h"
#include "platform/ui/TabBarController.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Rect;
using platform::ui::View;

std::string text(const Rect& rect) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%g,%g,%g,%g", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  return buffer;
}

std::string inWindow(View& view) { return text(view.convertRectToView(view.bounds(), nullptr)); }

class TurningByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (!hands_.findWindow() || !hands_.focusWindow()) return fail("the window did not show or take the keyboard");
    child_.report("window");
    for (int tab = 0; tab < 6; ++tab) {
      if (!selectTab(tab)) return fail("tab " + std::to_string(tab) + " was not selected by its click; " + outline());
      for (int turn = 0; turn < 2; ++turn) {
        if (!turnWithKeys()) return fail("Ctrl+R did not turn the device");
        reportTab(tab);
      }
    }
    if (!selectTab(0)) return fail("the home tab was not selected again");
    for (int turn = 0; turn < 2; ++turn) {
      if (!turnWithKeys()) return fail("Ctrl+R did not turn the device");
      if (!openFromToolbar("profile", &TimeLineView::myprofileButton) ||
          !openFromToolbar("composer", &TimeLineView::newTweetButton) ||
          !openFromToolbar("settings", &TimeLineView::settingsButton))
        return 1;
    }
    // Dragging the window's edge across square turns the device as well.
    for (auto [width, height] : {std::pair{700, 1000}, std::pair{1000, 700}}) {
      hands_.resize(width, height);
      int wanted = width < height ? 1 : 3;
      if (!hands_.waitFor([&] { return platform::ui::Device::current().orientation() == wanted; }, 20))
        return fail("resizing to " + std::to_string(width) + "x" + std::to_string(height) + " did not turn the device");
      reportTab(0);
    }
    return 0;
  }

 private:
  // What shows, for a failure's report.
  std::string outline() {
    std::string text;
    hands_.onMain([&] {
      text = WindowOutline::describe(child_.delegate());
      for (auto& popover : platform::ui::Popover::visiblePopovers())
        text += " popover at " + inWindow(*popover->containerView());
    });
    return text;
  }

  platform::ui::TabBarController& tabs() { return *child_.delegate().tabBarController(); }

  bool selectTab(int index) { return selectTabByHand(child_, hands_, index); }

  bool turnWithKeys() {
    int before = 0;
    hands_.onMain([&] { before = platform::ui::Device::current().orientation(); });
    hands_.keys({"ctrl+r"});
    return hands_.waitFor([&] { return platform::ui::Device::current().orientation() != before; }, 20);
  }

  std::string orientationWords() {
    return "device=" + std::to_string(platform::ui::Device::current().orientation()) +
           " interface=" + std::to_string(platform::ui::Application::shared().statusBarOrientation());
  }

  // The selected tab's top screen and, for the timeline tabs, their list and pane.
  void reportTab(int index) {
    std::string line;
    hands_.onMain([&] {
      auto selected = tabs().selectedViewController();
      auto top = selected;
      if (auto* navigation = dynamic_cast<platform::ui::NavigationController*>(selected.get()))
        top = navigation->topViewController();
      std::ostringstream out;
      out << "tab=" << index << " " << orientationWords() << " tabs=" << inWindow(*tabs().view())
          << " screen=" << inWindow(*top->view());
      if (auto* timeline = dynamic_cast<TimeLineView*>(top.get()))
        out << " list=" << text(timeline->tableView->frame()) << " pane=" << text(timeline->topView->frame());
      line = out.str();
    });
    child_.report("turned " + line);
  }

  // Taps a toolbar button of the home screen and reports the sheet or popover it opens, then closes it.
  bool openFromToolbar(const std::string& name, std::shared_ptr<platform::ui::BarButtonItem> TimeLineView::*button) {
    auto opened = [&] { return home().modalViewController() || !platform::ui::Popover::visiblePopovers().empty(); };
    bool shown = hands_.clickUntil(
        [&] {
          Rect item = platform::ui::PopoverPlacement::rectOfBarItem(*(home().*button));
          return platform::ui::Point{item.midX(), item.midY()};
        },
        opened);
    if (!shown) {
      fail("the " + name + " button opened nothing");
      return false;
    }
    std::string line;
    hands_.onMain([&] {
      std::ostringstream out;
      out << name << " " << orientationWords();
      if (auto sheet = home().modalViewController()) {
        out << " style=" << sheet->modalPresentationStyle() << " frame=" << inWindow(*sheet->view());
        home().dismissModalViewControllerAnimated(false);
      } else if (platform::ui::Popover::visiblePopovers().empty()) {
        out << " closed again";
      } else {
        auto popover = platform::ui::Popover::visiblePopovers().front();
        Rect anchor = popover->anchorInWindow();
        out << " popover=" << inWindow(*popover->containerView()) << " arrow=" << popover->popoverArrowDirection()
            << " anchor=" << text(anchor);
        popover->dismissPopoverAnimated(false);
      }
      line = out.str();
    });
    child_.report("opened " + line);
    return true;
  }
};

[[maybe_unused]] const bool rotationScenariosRegistered = WindowScript::add<TurningByHand>("turn-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
