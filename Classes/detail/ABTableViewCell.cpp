/*
 * Keeps a table cell and its single drawing view in step: frame changes, highlight changes and
 * redraw requests made on the cell are passed to that view.
 */
#include "Classes/detail/ABTableViewCell.h"

namespace veltrin {

ABTableViewCell::ABTableViewCell(const platform::ui::Rect&, std::string reuseIdentifier)
    : TableViewCell(Style::Default, std::move(reuseIdentifier)),
      drawingView_(std::make_shared<ABTableViewCellView>(platform::ui::Rect())) {
  drawingView_->setOpaque(true);
  drawingView_->setContentMode(ContentMode::Redraw);
  addSubview(drawingView_);
}

void ABTableViewCell::setHighlighted(bool highlighted, bool) {
  TableViewCell::setHighlighted(highlighted, true);
  setNeedsDisplay();
}

void ABTableViewCell::setFrame(const platform::ui::Rect& frame) {
  TableViewCell::setFrame(frame);
  auto bounds = this->bounds();
  bounds.size.height -= 1;
  drawingView_->setFrame(bounds);
}

void ABTableViewCell::setNeedsDisplay() {
  View::setNeedsDisplay();
  // The painting is done by the drawing view, so marking the cell alone would leave the old
  // picture up.
  drawingView_->setNeedsDisplay();
}

}  // namespace veltrin
