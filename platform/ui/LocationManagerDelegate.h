#pragma once
// What a location manager tells its delegate. Every method is optional.
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/ui/Location.h"

namespace platform::ui {

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  // A new fix, with the one before it when there was one.
  virtual void locationManagerDidUpdateToLocation(LocationManager&, const Location& /*newLocation*/,
                                                  const std::optional<Location>& /*oldLocation*/) {}
  // Code 0 (kLocationUnknown): no position yet, the manager keeps trying; 1: the user refused.
  virtual void locationManagerDidFailWithError(LocationManager&, const foundation::Error&) {}
};

}  // namespace platform::ui
