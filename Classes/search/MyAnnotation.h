#pragma once
// A pin of the nearby map: one author's tweet, titled with the screen name, its text as subtitle.
#include <memory>
#include <string>

#include "Classes/store/NearByStatus.h"
#include "platform/ui/Annotation.h"

namespace veltrin {

class MyAnnotation : public platform::ui::Annotation {
 public:
  platform::ui::Coordinate coordinate() const override { return coordinate_; }
  std::string title() const override { return title_; }
  std::string subtitle() const override { return subtitle_; }
  const std::shared_ptr<NearByStatus>& item() const { return item_; }
  void setCoordinate(platform::ui::Coordinate coordinate) { coordinate_ = coordinate; }
  void setTitle(std::string title) { title_ = std::move(title); }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }
  void setItem(std::shared_ptr<NearByStatus> item) { item_ = std::move(item); }

 private:
  std::string title_, subtitle_;
  std::shared_ptr<NearByStatus> item_;
  platform::ui::Coordinate coordinate_;
};

}  // namespace veltrin
