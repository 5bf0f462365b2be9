#pragma once
// The reply chain pushed on the detail screen's navigation stack; a tapped row opens its own detail screen.
#include "Classes/detail/RepliesViewController.h"

namespace veltrin {

class RepliesViewControllerMini : public RepliesViewController {
 public:
  using RepliesViewController::RepliesViewController;

 protected:
  void rowTapped(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;
};

}  // namespace veltrin
