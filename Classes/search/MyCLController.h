#pragma once
// The process's one location tracker: it owns a location manager and hands every fix, reduced to its
// coordinate, to one delegate. An invalid fix (negative accuracy, or no number) and every failure arrive
// as (0, 0). Main thread only.
#include <memory>

#include "platform/ui/LocationManager.h"
#include "platform/ui/LocationManagerDelegate.h"

namespace veltrin {

class MyCLControllerDelegate {
 public:
  virtual ~MyCLControllerDelegate() = default;
  virtual void newLocationUpdate(platform::ui::Coordinate coordinate) = 0;
};

class MyCLController : public platform::ui::LocationManagerDelegate,
                       public std::enable_shared_from_this<MyCLController> {
 public:
  // The one instance, made on first use and kept for the life of the process.
  static std::shared_ptr<MyCLController> sharedInstance();

  const std::shared_ptr<platform::ui::LocationManager>& locationManager() const { return locationManager_; }
  void setLocationManager(std::shared_ptr<platform::ui::LocationManager> manager) { locationManager_ = std::move(manager); }
  void setDelegate(std::weak_ptr<MyCLControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  MyCLControllerDelegate* delegate() const { return delegate_.lock().get(); }

  void locationManagerDidUpdateToLocation(platform::ui::LocationManager&, const platform::ui::Location& newLocation,
                                          const std::optional<platform::ui::Location>& oldLocation) override;
  void locationManagerDidFailWithError(platform::ui::LocationManager&, const platform::foundation::Error&) override;

  MyCLController(const MyCLController&) = delete;
  MyCLController& operator=(const MyCLController&) = delete;

 private:
  MyCLController() = default;
  void init();
  void report(platform::ui::Coordinate coordinate);

  std::shared_ptr<platform::ui::LocationManager> locationManager_;
  std::weak_ptr<MyCLControllerDelegate> delegate_;
};

}  // namespace veltrin
