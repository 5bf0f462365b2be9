/*
 * Builds the grouped table that settings screens use as their view, and gives them short access to
 * the app delegate.
 */
#include "SettingsScreen.h"

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace veltrin {

using platform::ui::Rect;

// Call it only while the app delegate exists, as the pointer is dereferenced untested.
VeltrinHDAppDelegate& SettingsScreen::shared() { return *VeltrinHDAppDelegate::getDelegate(); }

std::shared_ptr<platform::ui::TableView> SettingsScreen::makeGroupedTableView() {
  auto root = std::make_shared<platform::ui::View>(Rect{0, 0, 320, 480});
  auto table = std::make_shared<platform::ui::TableView>(Rect{0, 0, 320, 480}, platform::ui::TableView::Style::Grouped);
  table->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  // SettingsScreen declares neither table interface itself; the derived screen has to bring both.
  table->setDataSource(sharedAs<platform::ui::TableViewDataSource>());
  table->setDelegate(sharedAs<platform::ui::TableViewDelegate>());
  root->addSubview(table);
  setView(root);
  return table;
}

}  // namespace veltrin
