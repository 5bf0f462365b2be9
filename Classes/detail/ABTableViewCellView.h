#pragma once
// The one opaque view that draws a fast row: its drawing is the cell's.
#include "platform/ui/View.h"

namespace veltrin {

class ABTableViewCellView : public platform::ui::View {
 public:
  using View::View;
  void drawRect(const platform::ui::Rect& rect) override;
};

}  // namespace veltrin
