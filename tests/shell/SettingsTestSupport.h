#pragma once
// A launched program with one account and the settings list opened from the home tab, as the home
// screen's settings button opens it.
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/SettingsViewController.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "ShellTestSupport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableViewCell.h"
#include "support/ResetDefaults.h"

namespace veltrin::testing {

class SettingsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AccountScreens::install(ShellScreens::current());
    launchSignedIn({"ann"});
  }

  // Opens the list from the home tab; null when no popover with the list came up.
  std::shared_ptr<platform::ui::NavigationController> openSettings() {
    TimelineAppServices::getDelegate()->openSettings(tab(0));
    auto popovers = platform::ui::Popover::visiblePopovers();
    if (popovers.empty()) return nullptr;
    auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(popovers.back()->contentViewController());
    if (navigation) navigation->view();
    return navigation;
  }
  static std::shared_ptr<SettingsViewController> listOf(const platform::ui::NavigationController& navigation) {
    if (navigation.viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<SettingsViewController>(navigation.viewControllers().front());
  }
  // A row's cell as the list builds it.
  template <typename Screen>
  static std::shared_ptr<platform::ui::TableViewCell> cell(Screen& screen, platform::ui::TableView& table, int section,
                                                           int row) {
    return screen.cellForRow(table, platform::ui::IndexPath::forRow(row, section));
  }
  // The settings as a fresh read of the file sees them.
  long long storedInteger(const char* key) {
    veltrin::testing::resetStandardUserDefaults();
    return defaults().integerForKey(key);
  }
  static std::shared_ptr<platform::ui::AlertView> lastAlert() {
    auto alerts = platform::ui::AlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
  }

  VirtualClock clock;
};

}  // namespace veltrin::testing
