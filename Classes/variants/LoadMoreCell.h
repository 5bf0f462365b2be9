#pragma once
// The "Load More" row that ends the paged tables: reuse identifier "loadcell", a centred label (tag 33)
// and, where the table pages statuses, a spinner (tag 34). A reused row finds its views by those tags.
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace veltrin {

class LoadMoreCell {
 public:
  static constexpr int kLabelTag = 33;
  static constexpr int kSpinnerTag = 34;

  struct Parts {
    std::shared_ptr<platform::ui::TableViewCell> cell;
    std::shared_ptr<platform::ui::Label> label;
    std::shared_ptr<platform::ui::ActivityIndicator> spinner;  // null without one
  };

  // The row with its label `labelHeight` high in `textColor`; `background` names the backgrounds' image
  // (empty for none, else the selected background is "cellBackSelected.png").
  static Parts dequeue(platform::ui::TableView& table, double labelHeight, const platform::graphics::Color& textColor,
                       bool withSpinner, const std::string& background);
};

}  // namespace veltrin
