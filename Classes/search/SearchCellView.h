#pragma once
// One search result drawn in a single pass: themed background, screen name, text, age and up to three
// icons right of the name. No avatar. Redrawn when its result, its highlight or its bounds change.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/store/SearchItem.h"
#include "platform/ui/View.h"

namespace veltrin {

class SearchCellView : public platform::ui::View {
 public:
  explicit SearchCellView(const platform::ui::Rect& frame);

  const std::shared_ptr<SearchItem>& status() const { return status_; }
  // Always asks for a redraw, even for the same result.
  void setStatus(std::shared_ptr<SearchItem> item);
  bool isHighlighted() const { return highlighted_; }
  // Asks for a redraw only when the value changes.
  void setHighlighted(bool highlighted);
  void drawRect(const platform::ui::Rect& rect) override;
  static std::string getPostedTime(std::string_view time);

  // The x of each icon drawn for the result, from the width and the age text's measured width a.
  struct IconOrigins {
    std::optional<double> attachment, location, favourite;
  };
  static IconOrigins iconOrigins(double width, double a, bool attachment, bool location, bool favourite);

 private:
  std::shared_ptr<SearchItem> status_;
  bool highlighted_ = false;
};

}  // namespace veltrin
