#pragma once
// The "Load More" row at the end of the profile area's lists: a centred bold label (tag 33) and a grey
// spinner (tag 34) over the theme's row background, made once per cell and found again by their tags.
#include <memory>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

struct ProfileLoadMoreRow {
  static constexpr int kLabelTag = 33;
  static constexpr int kSpinnerTag = 34;

  std::shared_ptr<platform::ui::TableViewCell> cell;
  std::shared_ptr<platform::ui::Label> label;
  std::shared_ptr<platform::ui::ActivityIndicator> spinner;

  // The row for a table, `height` high with the spinner at (50, spinnerY).
  static ProfileLoadMoreRow make(platform::ui::TableView& table, double height, double spinnerY);
};

}  // namespace veltrin
