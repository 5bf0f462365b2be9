/*
 * Selects a tab by clicking the middle of its drawn item, taking the controller's selected index
 * as proof that the click worked.
 */
#include "TabBarByHand.h"

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "ScenarioChild.h"
#include "WindowDriver.h"
#include "platform/display/ChromeLayout.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

namespace veltrin::endtoend {

bool selectTabByHand(ScenarioChild& child, WindowDriver& hands, int index) {
  auto& delegate = child.delegate();
  auto& tabs = *delegate.tabBarController();
  return hands.clickUntil(
      [&] {
        auto& bar = *tabs.tabBar();
        // Worked out inside the callback, so each call uses the bar's layout at that moment; index
        // counts from 0.
        auto item = bar.convertRectToView(platform::display::ChromeLayout::tabBarItems(bar).at(std::size_t(index)), nullptr);
        return platform::ui::Point{item.midX(), item.midY()};
      },
      [&] { return tabs.selectedIndex() == index; }, [&] { return delegate.tapCount() == 0; });
}

}  // namespace veltrin::endtoend
