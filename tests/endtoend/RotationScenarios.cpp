// The child that turns the real window: it picks every tab with a click on the tab bar, turns the device
// with Ctrl+R (and once by resizing the window across square), and reports how the screen on top is laid
// out after each turn; on the home tab it also opens a form sheet, a page sheet and a popover from their
// toolbar buttons in each orientation and reports where they show.
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "platform/ui/TabBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::View;

std::string text(const Rect& rect) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%g,%g,%g,%g", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  return buffer;
}

std::string inWindow(View& view) { return text(view.convertRectToView(view.bounds(), nullptr)); }

// How the selected tab's top screen is laid out (main thread): the orientations, the tab bar's and the
// screen's frames and, for the timeline tabs, their list, pane and top toolbar.
std::string tabLayout(platform::ui::TabBarController& tabs, int index) {
  auto selected = tabs.selectedViewController();
  auto top = selected;
  if (auto* navigation = dynamic_cast<platform::ui::NavigationController*>(selected.get())) top = navigation->topViewController();
  std::ostringstream out;
  out << "tab=" << index << " device=" << platform::ui::Device::current().orientation()
      << " interface=" << platform::ui::Application::shared().statusBarOrientation() << " tabs=" << inWindow(*tabs.view())
      << " screen=" << inWindow(*top->view());
  if (auto* timeline = dynamic_cast<TimeLineView*>(top.get()))
    out << " list=" << text(timeline->tableView->frame()) << " pane=" << text(timeline->topView->frame())
        << " toolbar=" << inWindow(*timeline->topToolBar);
  return out.str();
}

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

  void reportTab(int index) {
    std::string line;
    hands_.onMain([&] { line = tabLayout(tabs(), index); });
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

// Words "name=value" read from a tool's lines "  name: value".
int numberAfter(const std::string& text, const std::string& label) {
  auto at = text.find(label);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// Under a window manager on a screen smaller than an upright window at a point a pixel: each turn gives a
// window that fits the work area, title bar and all, with the whole screen scaled into it; maximising keeps
// the orientation. After each step it reports the orientation, where the window's frame lies on the X screen
// and whether the tab bar, as the X screen (xwd -root) shows it, is there as drawn in the window.
class TurningUnderAWindowManager : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    if (!settled(3)) return fail("the window did not settle in landscape: " + place());
    report("start");
    hands_.keys({"ctrl+r"});
    if (!settled(1)) return fail("Ctrl+R did not give an upright window inside the work area: " + place());
    report("turned");
    if (!hands_.requestMaximised(true)) return fail("the maximise request could not be sent");
    // Maximised, the window is wide: drawn at that size, the screen lies letterboxed in it, or turned.
    if (!hands_.waitForWindow([&] { return drawnWide() && (screenCorner().x > 50 || interfaceNow() != 1); }, 30))
      return fail("the window was not drawn maximised: " + place());
    report("maximised");
    if (!hands_.requestMaximised(false)) return fail("the request to restore could not be sent");
    if (!settled(interfaceNow())) return fail("the window did not take its own size again: " + place());
    report("restored");
    hands_.keys({"ctrl+r"});
    if (!settled(3)) return fail("Ctrl+R did not give a landscape window inside the work area: " + place());
    report("turned back");
    // Moved to the middle of the screen by hand, then turned and turned back.
    const Box wide = frame();
    const int x = (1280 - wide.width) / 2, y = (1024 - wide.height) / 2;
    runTool("xdotool", {"windowmove", "--sync", hands_.windowId(), std::to_string(x), std::to_string(y)});
    if (!hands_.waitForWindow([&] { return frame().x == x && frame().y == y; }, 30))
      return fail("the window did not move to the middle of the screen: " + place());
    report("centred");
    for (auto [step, orientation] : {std::pair{"centred turned", 1}, std::pair{"centred turned back", 3}}) {
      hands_.keys({"ctrl+r"});
      if (!settled(orientation)) return fail(std::string(step) + ": the window did not settle inside the work area: " + place());
      report(step);
    }
    return 0;
  }

 private:
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };

  static int interface() { return platform::ui::Application::shared().statusBarOrientation(); }
  int interfaceNow() {
    int now = 0;
    hands_.onMain([&] { now = interface(); });
    return now;
  }

  // The X window's own rectangle on the X screen, and the frame the window manager puts around it.
  Box client() {
    std::string info = runTool("xwininfo", {"-id", hands_.windowId()});
    return {numberAfter(info, "Absolute upper-left X:"), numberAfter(info, "Absolute upper-left Y:"),
            numberAfter(info, "Width:"), numberAfter(info, "Height:")};
  }
  Box frame() {
    Box inner = client();
    std::string extents = runTool("xprop", {"-id", hands_.windowId(), "_NET_FRAME_EXTENTS"});
    int left = 0, right = 0, top = 0, bottom = 0;
    auto equals = extents.find('=');
    if (equals != std::string::npos) std::sscanf(extents.c_str() + equals + 1, "%d, %d, %d, %d", &left, &right, &top, &bottom);
    return {inner.x - left, inner.y - top, inner.width + left + right, inner.height + top + bottom};
  }
  static std::string text(const Box& box) {
    return std::to_string(box.x) + "," + std::to_string(box.y) + "," + std::to_string(box.width) + "," + std::to_string(box.height);
  }
  std::string place() { return "interface " + std::to_string(interfaceNow()) + " frame " + text(frame()); }

  bool drawnWide() {
    Box inner = client();
    return inner.width > inner.height;
  }
  // Where the screen's top left corner is drawn in the X window.
  Point screenCorner() {
    Point at{-1, -1};
    hands_.windowPoint({0, 0}, &at);
    return at;
  }

  // The interface at `orientation`, the window of that shape with the screen drawn to its edges, and its
  // frame inside the X screen.
  bool settled(int orientation) {
    return hands_.waitForWindow([&] {
      bool turned = false;
      hands_.onMain([&] { turned = interface() == orientation; });
      if (!turned) return false;
      Box inner = client(), outer = frame();
      if ((inner.height > inner.width) != (orientation == 1)) return false;
      Point far;
      platform::ui::Size size = orientation == 1 ? platform::ui::Size{768, 1024} : platform::ui::Size{1024, 768};
      if (!hands_.windowPoint({size.width, size.height}, &far)) return false;
      const bool filled = std::abs(far.x - inner.width) <= 2 && std::abs(far.y - inner.height) <= 2;
      return filled && outer.x >= 0 && outer.y >= 0 && outer.x + outer.width <= 1280 && outer.y + outer.height <= 1024;
    }, 60);
  }

  // Whether the X screen shows the tab bar as the window draws it, once a frame at the window's size shows.
  std::string tabBarShown() {
    if (!hands_.awaitShownFrame()) return "no frame at the window's size";
    Rect bar;
    hands_.onMain([&] {
      auto& tabs = *child_.delegate().tabBarController()->tabBar();
      bar = WindowDriver::onScreen(tabs);
    });
    Point from, to;
    if (!hands_.windowPoint(bar.origin, &from) || !hands_.windowPoint({bar.maxX(), bar.maxY()}, &to)) return "not placed";
    Box inner = client();
    const int x = inner.x + int(std::ceil(from.x)), y = inner.y + int(std::ceil(from.y));
    const int width = int(to.x - std::ceil(from.x)) - 1, height = int(to.y - std::ceil(from.y)) - 1;
    if (x < 0 || y < 0 || x + width > 1280 || y + height > 1024)
      return "off the screen at " + text({x, y, width, height});
    std::string error;
    auto onScreen = hands_.screen(x, y, width, height, &error);
    if (onScreen.empty()) return "unread: " + error;
    return onScreen == hands_.pixels({std::ceil(from.x), std::ceil(from.y)}, width, height) ? "shown" : "not as drawn";
  }

  void report(const std::string& step) {
    std::string turned;
    hands_.onMain([&] {
      turned = "device=" + std::to_string(platform::ui::Device::current().orientation()) +
               " interface=" + std::to_string(interface());
    });
    child_.report(step + " " + turned + " frame=" + text(frame()) + " tabbar=" + tabBarShown());
  }
};

// The rotation setting turned Off, the device turned upright and back on its side (the screens held upright),
// the setting turned On again and the window dragged wide, all by hand (the settings popover's rows, Ctrl+R): after each turn every tab reports how its screen
// is laid out, as "turned" lines of the turn-by-hand child, marked with the step.
class RotationSettingBackOn : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    if (std::string failed = chooseRotation("Off"); !failed.empty()) return fail("Auto Rotate could not be set Off: " + failed);
    if (!turnWithKeys(1)) return fail("Ctrl+R did not turn the device upright");
    if (int failed = reportEveryTab("off")) return failed;
    if (!selectTabByHand(child_, hands_, 0)) return fail("the home tab was not selected again");
    // On its side again the device finds the screens held upright.
    if (!turnWithKeys(3)) return fail("Ctrl+R did not turn the device on its side");
    reportHeld();
    if (std::string failed = chooseRotation("On"); !failed.empty()) return fail("Auto Rotate could not be set On: " + failed);
    // The window dragged wide: the device lies so already, and the screens now follow it.
    hands_.resize(1000, 700);
    if (!hands_.waitFor([&] { return platform::ui::Application::shared().statusBarOrientation() == 3; }, 20))
      return fail("the interface did not follow the device once Auto Rotate was On");
    return reportEveryTab("on");
  }

 protected:
  platform::ui::TabBarController& tabs() { return *child_.delegate().tabBarController(); }

  // How home is laid out while the setting holds the screens upright.
  void reportHeld() {
    std::string line;
    hands_.onMain([&] { line = tabLayout(tabs(), 0); });
    child_.report("held " + line);
  }

  bool turnWithKeys(int to) {
    hands_.keys({"ctrl+r"});
    return hands_.waitFor([&] { return platform::ui::Device::current().orientation() == to; }, 20);
  }

  // The settings popover from its toolbar button, the Auto Rotate row, then `option`'s row; Esc closes it.
  // What went wrong, or "".
  std::string chooseRotation(const std::string& option) {
    auto popover = [] {
      auto shown = platform::ui::Popover::visiblePopovers();
      return shown.empty() ? nullptr : shown.back();
    };
    if (!hands_.clickUntil([&] { return barItem(home().settingsButton); }, [&] { return popover() != nullptr; }))
      return "the settings button opened nothing";
    auto top = [&]() -> std::shared_ptr<platform::ui::ViewController> {
      auto shown = popover();
      auto* navigation = shown ? dynamic_cast<platform::ui::NavigationController*>(shown->contentViewController().get()) : nullptr;
      return navigation ? navigation->topViewController() : nullptr;
    };
    // The popover shows the screen it was left on: the settings, or the rotation's own choices.
    bool onSettings = false;
    hands_.onMain([&] { onSettings = rowTitled("Auto Rotate").x >= 0; });
    std::shared_ptr<platform::ui::ViewController> settings;
    hands_.onMain([&] { settings = top(); });
    if (onSettings && !hands_.clickUntil([&] { return rowTitled("Auto Rotate"); }, [&] { return top() != settings; }))
      return "its Auto Rotate row opened nothing";
    const int wanted = option == "On" ? 0 : 1;
    if (!hands_.clickUntil([&] { return rowTitled(option); }, [&] { return child_.delegate().rotateMode == wanted; }))
      return "the row " + option + " did not set it";
    // Esc goes back a screen, as the back button does, and closes the settings on their first screen.
    for (int press = 0; press < 2; ++press) {
      std::shared_ptr<platform::ui::ViewController> before;
      bool open = false;
      hands_.onMain([&] {
        open = popover() != nullptr;
        before = top();
      });
      if (!open) break;
      hands_.keys({"Escape"});
      hands_.waitFor([&] { return popover() == nullptr || top() != before; }, 20);
    }
    return hands_.waitFor([&] { return popover() == nullptr; }, 20) ? "" : "Esc left the settings open";
  }

  // The middle of the row whose cell reads `title` in the popover that is up; off the screen when none.
  static Point rowTitled(const std::string& title) {
    auto shown = platform::ui::Popover::visiblePopovers();
    if (shown.empty()) return {-1, -1};
    std::vector<std::shared_ptr<platform::ui::View>> views{shown.back()->containerView()};
    while (!views.empty()) {
      auto view = views.back();
      views.pop_back();
      auto* label = dynamic_cast<platform::ui::Label*>(view.get());
      if (label && label->window() && !label->isHidden() && label->text() == title) {
        for (auto* holder = label->superview(); holder; holder = holder->superview())
          if (dynamic_cast<platform::ui::TableViewCell*>(holder)) return middle(WindowDriver::onScreen(*holder));
      }
      for (const auto& sub : view->subviews()) views.push_back(sub);
    }
    return {-1, -1};
  }

  int reportEveryTab(const std::string& step) {
    for (int tab = 0; tab < 6; ++tab) {
      if (!selectTabByHand(child_, hands_, tab)) return fail("tab " + std::to_string(tab) + " was not selected by its click");
      std::string line;
      hands_.onMain([&] { line = tabLayout(tabs(), tab); });
      child_.report(step + " turned " + line);
    }
    return 0;
  }
};

// Auto Rotate set Off with the device on its side and home shown again by its tab, so that it lays itself out
// upright inside the wide screen; then the setting On again and the window dragged to another wide size, the
// device's own shape: every tab reports how its screen is laid out.
class RotationSettingBackOnOnItsSide : public RotationSettingBackOn {
 public:
  using RotationSettingBackOn::RotationSettingBackOn;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    if (std::string failed = chooseRotation("Off"); !failed.empty()) return fail("Auto Rotate could not be set Off: " + failed);
    if (!selectTabByHand(child_, hands_, 1) || !selectTabByHand(child_, hands_, 0))
      return fail("the tabs were not selected by their clicks");
    reportHeld();
    if (std::string failed = chooseRotation("On"); !failed.empty()) return fail("Auto Rotate could not be set On: " + failed);
    hands_.resize(1000, 700);
    auto width = [&] { return numberAfter(runTool("xwininfo", {"-id", hands_.windowId()}), "Width:"); };
    if (!hands_.waitForWindow([&] { return width() == 1000; }, 20)) return fail("the window was not dragged to 1000 wide");
    return reportEveryTab("on");
  }
};

[[maybe_unused]] const bool rotationScenariosRegistered = WindowScript::add<TurningByHand>("turn-by-hand") &&
                                                         WindowScript::add<RotationSettingBackOn>("rotation-setting-back-on") &&
                                                         WindowScript::add<RotationSettingBackOnOnItsSide>("rotation-setting-back-on-on-its-side") &&
                                                         WindowScript::add<TurningUnderAWindowManager>("turn-under-a-window-manager");

}  // namespace
}  // namespace veltrin::endtoend
