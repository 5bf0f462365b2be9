#pragma once
// The settings screens' answer to a navigation controller about to show a screen: no toolbar, the
// navigation bar shown and tinted with the look's bar tint. No navigation controller is given such a
// screen as its delegate; the answer stands ready for one that is.
#include "platform/ui/NavigationControllerDelegate.h"

namespace veltrin {

class SettingsNavigationLook : public platform::ui::NavigationControllerDelegate {
 public:
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;
};

}  // namespace veltrin
