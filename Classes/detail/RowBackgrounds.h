#pragma once
// The message lists' row look: the theme's row image behind the row, and the selected image of the
// theme ("cellBackSelected.png" dark, "cellBackSelected2.png" light) when it is selected.
#include "platform/ui/TableViewCell.h"

namespace veltrin {

class RowBackgrounds {
 public:
  // Both images stretch from their top two rows.
  static void apply(platform::ui::TableViewCell& cell);
  static void applySelected(platform::ui::TableViewCell& cell);
};

}  // namespace veltrin
