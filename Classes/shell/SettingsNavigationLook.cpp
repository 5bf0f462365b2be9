/*
 * Gives a navigation controller the settings look each time it is about to show a screen.
 */
#include "SettingsNavigationLook.h"

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

void SettingsNavigationLook::navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                                        platform::ui::ViewController&, bool animated) {
  navigation.setToolbarHidden(true, animated);
  navigation.setNavigationBarHidden(false, animated);
  if (auto& bar = navigation.navigationBar()) {
    // The bar keeps its tint from one screen to the next, so without a tint it must be reset, or
    // an earlier colour would stay.
    if (auto tint = VeltrinHDAppDelegate::navBarTintColor())
      bar->setTintColor(*tint);
    else
      bar->resetTintColor();
  }
}

}  // namespace veltrin
