#pragma once
// The device's position for location managers: GeoClue2 on the system bus while any manager updates,
// else the setting "LocationFallback" ("latitude,longitude"), else the platform's error 0 (location
// unknown); GeoClue refusing us is error 1 (denied). Values of the wrong type or out of range are
// ignored. Fixes reach every updating manager through the location feed.
#include <optional>
#include <string>

#include "platform/ui/Location.h"

namespace platform::display {

class DesktopLocation {
 public:
  static void install();
  static void uninstall();
  // The fallback setting read as a position; nothing when absent or malformed.
  static std::optional<ui::Coordinate> fallback(const std::string& setting);
  static constexpr const char* kFallbackKey = "LocationFallback";
  static constexpr const char* kDesktopId = "veltrin-hd";
};

}  // namespace platform::display
