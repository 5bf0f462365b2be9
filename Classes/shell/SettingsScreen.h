#pragma once
// What every screen of the settings popover shares: it turns to upright portrait only while rotation is
// off, records the orientation for the rest of the program, and lets go of unused avatars under memory
// pressure. None of them follows the program's theme.
#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class SettingsScreen : public platform::ui::ViewController {
 public:
  using ViewController::ViewController;

  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didReceiveMemoryWarning() override;

  // A 320 × 480 root view whose only subview is a grouped table of the same frame that follows its size;
  // the root view becomes the screen's view.
  // The screen is the table's data source and delegate.
  std::shared_ptr<platform::ui::TableView> makeGroupedTableView();

 protected:
  static VeltrinHDAppDelegate& shared();
};

}  // namespace veltrin
