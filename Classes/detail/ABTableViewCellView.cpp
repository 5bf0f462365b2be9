/*
 * Hands painting to the cell that is its direct superview; under another parent it draws nothing.
 */
#include "Classes/detail/ABTableViewCellView.h"

#include "Classes/detail/ABTableViewCell.h"

namespace veltrin {

void ABTableViewCellView::drawRect(const platform::ui::Rect& rect) {
  if (auto* cell = dynamic_cast<ABTableViewCell*>(superview())) cell->drawContentView(rect);
}

}  // namespace veltrin
