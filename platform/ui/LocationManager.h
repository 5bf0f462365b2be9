#pragma once
// The device's position, as fixes and errors fed by tests (or by a feed file the display loads) to every
// manager that is updating. Fixes and errors reach delegates on the main run loop, each after its delay.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/Location.h"
#include "platform/ui/LocationManagerDelegate.h"

namespace platform::ui {

class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static constexpr double kAccuracyBest = -1;
  static constexpr double kAccuracyNearestTenMeters = 10;
  static constexpr double kAccuracyHundredMeters = 100;
  static constexpr double kAccuracyKilometer = 1000;
  static constexpr double kDistanceFilterNone = -1;
  static constexpr const char* kErrorDomain = "kCLErrorDomain";
  enum ErrorCode : int { LocationUnknown = 0, Denied = 1, Network = 2 };

  LocationManager();
  ~LocationManager();
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  LocationManagerDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  double desiredAccuracy() const { return desiredAccuracy_; }
  void setDesiredAccuracy(double accuracy) { desiredAccuracy_ = accuracy; }
  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }

  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdatingLocation() const { return updating_; }
  // The last fix this manager delivered.
  const std::optional<Location>& location() const { return location_; }

  static bool locationServicesEnabled() { return servicesEnabled(); }
  static void setLocationServicesEnabled(bool enabled) { servicesEnabled() = enabled; }

  // --- The feed. Each event reaches every manager updating at the time it falls due.
  using FeedEvent = std::variant<Location, foundation::Error>;
  static void deliverAfter(double seconds, FeedEvent event);
  // Reads a property list: an array of dictionaries with "delay" (seconds, default 0) and either
  // "latitude", "longitude" and optional "accuracy" (metres, default 10), or "error" (a code). Returns
  // false, and schedules nothing, for a file that is missing or malformed.
  static bool loadFeed(const std::string& path, std::string* error = nullptr);
  // The display's position source hears when a manager starts updating (true) and when none is left
  // updating (false); it feeds fixes through deliverAfter.
  static void setUpdatesObserver(std::function<void(bool updating)> observer);
  // Every updating manager, oldest first.
  static std::vector<std::shared_ptr<LocationManager>> updatingManagers();

 private:
  static bool& servicesEnabled();
  void deliver(const FeedEvent& event);

  std::weak_ptr<LocationManagerDelegate> delegate_;
  double desiredAccuracy_ = kAccuracyBest;
  double distanceFilter_ = kDistanceFilterNone;
  bool updating_ = false;
  std::optional<Location> location_;
};

}  // namespace platform::ui
