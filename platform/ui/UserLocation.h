#pragma once
// The map's own annotation for the device's position, present while the map shows the user's location.
#include <optional>
#include <string>

#include "platform/ui/Annotation.h"

namespace platform::ui {

class UserLocation : public Annotation {
 public:
  Coordinate coordinate() const override { return coordinate_.value_or(Coordinate{}); }
  std::string title() const override { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  // False until a position is known.
  bool hasLocation() const { return coordinate_.has_value(); }
  void setCoordinate(std::optional<Coordinate> coordinate) { coordinate_ = coordinate; }
  bool isUpdating() const { return updating_; }
  void setUpdating(bool updating) { updating_ = updating; }

 private:
  std::optional<Coordinate> coordinate_;
  std::string title_ = "Current Location";
  bool updating_ = false;
};

}  // namespace platform::ui
