#pragma once
// Something placed on a map: where it is, and the title and subtitle its callout shows.
#include <string>

#include "platform/ui/MapGeometry.h"

namespace platform::ui {

class Annotation {
 public:
  virtual ~Annotation() = default;
  virtual Coordinate coordinate() const = 0;
  virtual std::string title() const { return {}; }
  virtual std::string subtitle() const { return {}; }
};

}  // namespace platform::ui
