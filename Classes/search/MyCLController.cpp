/*
 * Passes positions from a location manager on to one weakly held delegate. The manager calls back
 * here, each fix is checked, and report delivers either its coordinate or (0, 0).
 */
#include "Classes/search/MyCLController.h"

#include <cmath>
#include <mutex>

namespace veltrin {

std::shared_ptr<MyCLController> MyCLController::sharedInstance() {
  static std::mutex lock;
  static std::shared_ptr<MyCLController> instance;
  std::lock_guard<std::mutex> guard(lock);
  if (!instance) {
    // Creation takes two steps because init calls shared_from_this, which works once a shared_ptr
    // owns the object. The constructor is private, so make_shared cannot be used.
    instance.reset(new MyCLController());
    instance->init();
  }
  return instance;
}

void MyCLController::init() {
  setLocationManager(std::make_shared<platform::ui::LocationManager>());
  locationManager_->setDelegate(std::weak_ptr<platform::ui::LocationManagerDelegate>(shared_from_this()));
  // A manager that already knows a position restarts; otherwise a caller starts it.
  if (locationManager_->location()) {
    locationManager_->stopUpdatingLocation();
    locationManager_->startUpdatingLocation();
  }
}

// A delegate that has been destroyed is skipped, and the position is dropped.
void MyCLController::report(platform::ui::Coordinate coordinate) {
  if (auto delegate = delegate_.lock()) delegate->newLocationUpdate(coordinate);
}

void MyCLController::locationManagerDidUpdateToLocation(platform::ui::LocationManager&,
                                                        const platform::ui::Location& newLocation,
                                                        const std::optional<platform::ui::Location>&) {
  const auto& c = newLocation.coordinate;
  // isfinite also turns away NaN and infinite coordinates that arrive with a good accuracy.
  const bool valid = newLocation.horizontalAccuracy >= 0 && std::isfinite(c.latitude) && std::isfinite(c.longitude);
  report(valid ? c : platform::ui::Coordinate{0, 0});
}

void MyCLController::locationManagerDidFailWithError(platform::ui::LocationManager&, const platform::foundation::Error&) {
  report(platform::ui::Coordinate{0, 0});
}

}  // namespace veltrin
