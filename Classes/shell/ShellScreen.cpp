/*
 * Applies the shell's shared rules for rotation and memory warnings by way of the app delegate.
 */
#include "ShellScreen.h"

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/ui/Device.h"

namespace veltrin {

using platform::ui::Device;

bool ShellScreen::shouldAutorotateToInterfaceOrientation(int orientation) {
  auto* app = VeltrinHDAppDelegate::getDelegate();
  // With no delegate, rotation is allowed.
  if (app && app->rotateMode == 1) return orientation == Device::Portrait;
  return true;
}

void ShellScreen::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  // An orientation that is neither landscape nor portrait leaves the last recorded one standing.
  if (Device::isLandscape(orientation)) {
    VeltrinHDAppDelegate::setcurrentOrientation(1);
  } else if (Device::isPortrait(orientation)) {
    VeltrinHDAppDelegate::setcurrentOrientation(0);
  }
}

void ShellScreen::didReceiveMemoryWarning() {
  // The base class handles the warning first, then the delegate gets it.
  ViewController::didReceiveMemoryWarning();
  if (auto* app = VeltrinHDAppDelegate::getDelegate()) app->didReceiveMemoryWarning();
}

}  // namespace veltrin
