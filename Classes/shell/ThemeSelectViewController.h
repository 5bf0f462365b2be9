#pragma once
// The dark or light look; the whole program changes at once. The checkmark follows the stored value.
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class ThemeSelectViewController : public SingleChoiceViewController {
 public:
  ThemeSelectViewController();

 protected:
  void choose(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;
};

}  // namespace veltrin
