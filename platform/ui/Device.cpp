/*
 * Holds the one shared device and announces orientation changes.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace platform::ui {

Device& Device::current() {
  static Device device;
  return device;
}

void Device::setOrientation(int orientation) {
  if (orientation == orientation_) return;
  // Stored before the post, so observers read the new value. FaceUp (5) stops at the notification,
  // without a rotation.
  orientation_ = orientation;
  foundation::NotificationCenter::defaultCenter().post(kOrientationDidChangeNotification, this);
  if (orientation >= Portrait && orientation <= LandscapeRight) Application::shared().deliverRotation(orientation);
}

}  // namespace platform::ui
