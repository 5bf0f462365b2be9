#pragma once
// The place map's pin: a coordinate, with a title and subtitle nobody sets.
#include <string>

#include "platform/ui/Annotation.h"

namespace veltrin {

class POI : public platform::ui::Annotation {
 public:
  explicit POI(platform::ui::Coordinate coordinate) : coordinate_(coordinate) {}
  platform::ui::Coordinate coordinate() const override { return coordinate_; }
  std::string title() const override { return title_; }
  std::string subtitle() const override { return subtitle_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

 private:
  platform::ui::Coordinate coordinate_;
  std::string title_, subtitle_;
};

}  // namespace veltrin
