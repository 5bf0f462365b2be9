/*
 * Shows one row for Instapaper and one for Read It Later, and opens the tapped service's login
 * form through shared(). The registration below builds the grouped table when the interface named
 * kInterfaceFile is loaded. Checkmarks are read from the user defaults as each cell is made and
 * kept nowhere else, so a change shows only once the rows are reloaded.
 */
#include "ReadLaterViewController.h"

#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::ui::Rect;
using platform::ui::TableViewCell;

namespace {

// Registered during static initialisation, ahead of the first screen. An owner of another class is
// left without a table.
const platform::ui::InterfaceFile::Registration kReadLaterViewControllerInterface(
    ReadLaterViewController::kInterfaceFile,
    [](platform::ui::Responder* owner) -> platform::ui::InterfaceFile::Objects {
      auto* screen = dynamic_cast<ReadLaterViewController*>(owner);
      if (!screen) return {};
      screen->setTableView(screen->makeGroupedTableView());
      return {};
    });

// Tells only that a value is present under the key, not that the login works.
bool isStored(const char* key) {
  return !platform::foundation::UserDefaults::standardUserDefaults().objectForKey(key).isNull();
}

}  // namespace

ReadLaterViewController::ReadLaterViewController() : SettingsScreen(kInterfaceFile) {}

void ReadLaterViewController::viewDidLoad() {
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  setTitle("Read Later Settings");
}

void ReadLaterViewController::viewWillAppear(bool) {
  // A login may have been stored while its form was up, so the checkmarks are made again at each
  // appearance. The table can be null here, as viewDidUnload() drops it.
  if (tableView_) tableView_->reloadSections({0}, platform::ui::TableView::RowAnimation::None);
}

std::optional<std::string> ReadLaterViewController::titleForFooter(platform::ui::TableView&, int section) {
  if (section != 0) return std::nullopt;
  return std::string("Tap to Setup Service");
}

std::shared_ptr<TableViewCell> ReadLaterViewController::cellForRow(platform::ui::TableView&,
                                                                   const platform::ui::IndexPath& path) {
  auto cell = std::make_shared<TableViewCell>();
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  const char* key = path.row == 0 ? SettingsKeys::InstaPaperLogin : SettingsKeys::ReadItLaterLogin;
  cell->textLabel()->setText(path.row == 0 ? "Instapaper" : "Read It Later");
  if (isStored(key)) cell->setAccessoryType(TableViewCell::AccessoryType::Checkmark);
  return cell;
}

void ReadLaterViewController::didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  if (path.row == 0) {
    shared().showInstaPaper();
  } else if (path.row == 1) {
    shared().showReadLater();
  }
  table.deselectRow(path, true);
}

}  // namespace veltrin
