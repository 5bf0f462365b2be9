#pragma once
// The device's position for location managers: GeoClue2 on the system bus while any manager updates,
// else the setting "LocationFallback" ("latitude,longitude[,metres]"), else the platform's error 0
// (location unknown); GeoClue refusing us is error 1 (denied). The configured place is where the person
// says they are: exact (accuracy 0) unless the setting gives metres. Values of the wrong type or out of
// range are ignored. Fixes reach every updating manager through the location feed.
#include <optional>
#include <string>

#include "platform/ui/Location.h"

namespace platform::display {

class DesktopLocation {
 public:
  static void install();
  static void uninstall();
  struct Place {
    ui::Coordinate coordinate;
    double accuracy = 0;  // metres
  };
  // The fallback setting read as a place; nothing when absent or malformed.
  static std::optional<Place> fallback(const std::string& setting);
  static constexpr const char* kFallbackKey = "LocationFallback";
  static constexpr const char* kDesktopId = "veltrin-hd";
};

}  // namespace platform::display
