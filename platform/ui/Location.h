#pragma once
// A position fix: where, how exactly (metres; a negative accuracy means the fix is not valid) and when.
#include "platform/foundation/Date.h"
#include "platform/ui/MapGeometry.h"

namespace platform::ui {

struct Location {
  Coordinate coordinate;
  double altitude = 0;
  double horizontalAccuracy = 0;
  double verticalAccuracy = -1;
  foundation::Date timestamp;
};

}  // namespace platform::ui
