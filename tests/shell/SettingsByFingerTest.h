#pragma once
// The whole program with its real tabs and settings, reached as a finger reaches them: the settings open
// from the home tab's button, in their popover.
#include <memory>

#include "Classes/shell/AccountScreens.h"
#include "RealTabsTest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {

class SettingsByFingerTest : public RealTabsTest {
 protected:
  void SetUp() override {
    RealTabsTest::SetUp();
    AccountScreens::install(ShellScreens::current());
    seedAccounts({"ann"});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
  }
  bool tap(const ControlFinder::Query& control) { return ControlFinder::find(*delegate->window(), control).tap(); }
  // Settings from the home tab's button, as a finger opens it.
  std::shared_ptr<platform::ui::NavigationController> openSettings() {
    if (!tap(ControlFinder::Query::image("settingsicon.png"))) return nullptr;
    auto popovers = platform::ui::Popover::visiblePopovers();
    if (popovers.size() != 1) return nullptr;
    return std::dynamic_pointer_cast<platform::ui::NavigationController>(popovers.front()->contentViewController());
  }
};

}  // namespace veltrin::testing
