#pragma once
// What every screen of the settings popover shares besides the shell screens' rotation and memory rules:
// a grouped table as its whole view. None of them follows the program's theme.
#include <memory>

#include "Classes/shell/ShellScreen.h"
#include "platform/ui/TableView.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class SettingsScreen : public ShellScreen {
 public:
  using ShellScreen::ShellScreen;

  // A 320 × 480 root view whose only subview is a grouped table of the same frame that follows its size;
  // the root view becomes the screen's view.
  // The screen is the table's data source and delegate.
  std::shared_ptr<platform::ui::TableView> makeGroupedTableView();

 protected:
  static VeltrinHDAppDelegate& shared();
};

}  // namespace veltrin
