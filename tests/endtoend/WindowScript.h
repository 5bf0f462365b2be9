#pragma once
// What a child's script on the real window holds: the child it reports through and the hands on the window,
// a failure that reports why (with an outline of what the window shows, where that helps), and where a
// person finds the controls it clicks. `add` registers a script as a scenario.
#include <memory>
#include <string>

#include "ScenarioChild.h"
#include "WindowDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"

namespace platform::ui {
class AlertView;
class BarButtonItem;
class ViewController;
class WebView;
}  // namespace platform::ui

namespace veltrin {
class ComposeView;
}  // namespace veltrin

namespace veltrin::endtoend {

class WindowScript {
 public:
  // Registers `name` as a scenario that shows the window and runs `step` of a `Script` made from the child
  // and the hands on it; true, for a file's registration flag.
  template <typename Script>
  static bool add(const std::string& name, int (Script::*step)() = &Script::run) {
    ScenarioChild::add(name, [step](ScenarioChild& child) {
      WindowDriver driver(child);
      return driver.run([&child, step](WindowDriver& hands) { return (Script(child, hands).*step)(); });
    });
    return true;
  }

  // Main thread: the middle of the element of `page` with this id on the screen (the page's CSS pixels are
  // the screen's points scaled as the window scales the screen, from the view's corner); off the screen
  // while the page does not have it.
  static platform::ui::Point pageElementMiddle(platform::ui::WebView& page, const std::string& id);
  // Main thread: the same for the element a script expression gives (null for none), at `across` (0 to 1)
  // of its width.
  static platform::ui::Point pageElementPoint(platform::ui::WebView& page, const std::string& element,
                                              double across = 0.5);

  enum class Failures { Plain, WithOutline };
  // A script with nothing of its own to set up takes this constructor as its own (`using`).
  WindowScript(ScenarioChild& child, WindowDriver& hands, Failures failures = Failures::Plain)
      : child_(child), hands_(hands), failures_(failures) {}

 protected:
  // Reports "failed: <why>" (and what the window shows, with Failures::WithOutline); the script's status.
  int fail(const std::string& why);
  // Waits for the window to show and take the keyboard (then reports "window") and for the home list to hold
  // rows: 0, or the failure's status.
  int windowWithHomeRows();
  // The home tab's screen (main thread only).
  TimeLineView& home() { return child_.home(); }

  // Where a person finds things on the screen (main thread only); off the screen when nothing is there.
  static platform::ui::Point middle(const platform::ui::Rect& rect) { return {rect.midX(), rect.midY()}; }
  // A control with this title in any window (a sheet's button, a bar's item).
  static platform::ui::Point titled(const std::string& title);
  static platform::ui::Point barItem(const std::shared_ptr<platform::ui::BarButtonItem>& item);
  // The back button of a navigation controller's bar (a title alone may name a tab as well).
  static platform::ui::Point backButton(const platform::ui::NavigationController* navigation);
  // The composer, opened with Home's new tweet button (the script's thread); null when it does not open.
  std::shared_ptr<ComposeView> openComposer();
  // The screen of this kind a popover on screen shows (its navigation controller's top screen), or null
  // (main thread).
  template <typename Screen>
  static std::shared_ptr<Screen> inPopover() {
    for (const auto& popover : platform::ui::Popover::visiblePopovers()) {
      auto content = popover->contentViewController();
      if (auto* navigation = dynamic_cast<platform::ui::NavigationController*>(content.get()))
        content = navigation->topViewController();
      if (auto screen = std::dynamic_pointer_cast<Screen>(content)) return screen;
    }
    return nullptr;
  }
  // The screen on top of the window (a navigation controller's top screen).
  std::shared_ptr<platform::ui::ViewController> topScreen();
  // Waits until the X window shows the alert's box, then pauses as a person reading it does before
  // answering by key (an alert takes no key pressed as it appeared); false when it does not show.
  bool readAlert(const platform::ui::AlertView& alert);

  ScenarioChild& child_;
  WindowDriver& hands_;

 private:
  Failures failures_;
};

}  // namespace veltrin::endtoend
