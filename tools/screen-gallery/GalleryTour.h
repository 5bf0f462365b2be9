#pragma once
// The gallery's hands on the launched program: picks tabs and rows, presents screens the way the shell
// does, and closes whatever is up before the next screen.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class TabBarController;
class TableView;
}  // namespace platform::ui

namespace veltrin {
class MyStatus;
class VeltrinHDAppDelegate;
}  // namespace veltrin

namespace veltrin::gallery {

struct ScreenCase;

class GalleryTour {
 public:
  using Screen = std::shared_ptr<platform::ui::ViewController>;

  explicit GalleryTour(VeltrinHDAppDelegate& delegate) : delegate_(delegate) {}

  VeltrinHDAppDelegate& delegate() { return delegate_; }
  platform::ui::TabBarController& tabs();
  void selectTab(int index);
  // The selected tab's controller.
  platform::ui::ViewController& selectedScreen();
  // The first table with rows on the selected tab; null when none.
  platform::ui::TableView* firstTable();
  // Taps the first row of the selected tab's first table; false when it has none.
  bool chooseFirstRow();
  // Taps the first row of the first table with rows under `root`; false when it has none.
  bool chooseFirstRowOf(platform::ui::View& root);
  // Taps a row of the settings popover's list; whether a screen was pushed over the list.
  bool chooseSettingsRow(int section, int row);
  // Taps the row at `section`, `row` of the first table with rows under `root`; false when it has no such row.
  bool chooseRowOf(platform::ui::View& root, int section, int row);
  // Taps the detail button of the first row of the first table with rows under `root`, where a finger
  // would; false when it has no row.
  bool tapFirstRowAccessoryOf(platform::ui::View& root);
  // Runs the main loop until the home timeline has rows, at most `seconds`; whether it has.
  bool awaitHomeTimeline(double seconds);
  // The newest status of the home timeline; null before it loaded.
  std::shared_ptr<MyStatus> newestHomeStatus();
  std::string otherScreenName();
  // The classes of the screens that keep the interface from turning to landscape ("A+B").
  std::string screensRefusingLandscape();

  // Presents `screen` from the tab bar controller in its own navigation controller (unless it is one).
  bool present(const Screen& screen, int style, bool wrap = true);
  std::shared_ptr<platform::ui::Popover>& settingsPopover() { return settingsPopover_; }
  // Whether a screen, popover, sheet or alert shows over the tabs.
  bool presentsSomething();

  // Closes popovers, sheets, alerts, the notice panel and presented screens; back on the home tab.
  void closeAll();
  // Runs the main loop until the program is quiet.
  static void settle(double seconds = 10);
  // Brings up each gallery screen (those `only` names, when it names any) over a closed window in turn and,
  // once the program is quiet, hands it to `opened`; one it cannot bring up is written to `out` as "not
  // reached <name>". Closes all at the end.
  void visitScreens(const std::vector<std::string>& only, std::ostream& out,
                    const std::function<void(const ScreenCase&)>& opened);

 private:
  VeltrinHDAppDelegate& delegate_;
  std::shared_ptr<platform::ui::Popover> settingsPopover_;
};

}  // namespace veltrin::gallery
