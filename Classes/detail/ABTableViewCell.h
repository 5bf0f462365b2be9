#pragma once
// A table cell whose whole content is painted in one pass by one opaque view; subclasses paint in
// drawContentView. Selection has no look of its own, only the highlight.
#include <memory>
#include <string>

#include "Classes/detail/ABTableViewCellView.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

class ABTableViewCell : public platform::ui::TableViewCell {
 public:
  ABTableViewCell(const platform::ui::Rect& frame, std::string reuseIdentifier);

  const std::shared_ptr<ABTableViewCellView>& drawingView() const { return drawingView_; }
  void setSelected(bool, bool) override {}
  void setHighlighted(bool highlighted, bool animated) override;
  // The drawing view takes the cell's bounds less the separator's bottom line.
  void setFrame(const platform::ui::Rect& frame) override;
  void setNeedsDisplay();
  virtual void drawContentView(const platform::ui::Rect& /*rect*/) {}

 private:
  std::shared_ptr<ABTableViewCellView> drawingView_;
};

}  // namespace veltrin
