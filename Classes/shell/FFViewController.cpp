/*
 * Shows a two-section table in which the user edits a text prefix and picks a number, both kept in
 * UserDefaults. The stored values are the source for the rows: a tap stores the number and then
 * rebuilds the section from it. The text travels both ways, being loaded when its row is built and
 * when the screen appears, and written by storePrefix on Return or on leaving.
 */
#include "FFViewController.h"

#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::Rect;
using platform::ui::TableViewCell;

void FFViewController::loadView() { tableView_ = makeGroupedTableView(); }

void FFViewController::viewDidLoad() {
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
}

void FFViewController::viewDidUnload() {
  // From here usernameValue() gives null, so appearing and disappearing leave the stored prefix
  // alone until the row is built again.
  usernameValue_.reset();
  tableView_.reset();
}

int FFViewController::numberOfRows(platform::ui::TableView&, int section) {
  if (section == 0) return 1;
  // The counts run from 0 to 10, which makes 11 rows; the row index is itself the count.
  return section == 1 ? kLargestCount + 1 : 0;
}

std::optional<std::string> FFViewController::titleForHeader(platform::ui::TableView&, int section) {
  if (section == 0) return std::string("Follow Friday Prefix");
  if (section == 1) return std::string("Random Suggested @Contacts");
  return std::nullopt;
}

std::optional<std::string> FFViewController::titleForFooter(platform::ui::TableView&, int section) {
  if (section == 0) return std::string("Examples: #FF, #FollowFriday");
  if (section == 1) {
    return std::string(
        "Select the number of random contacts you would like to suggest when clicking the '#FF' button in Contacts "
        "View.");
  }
  return std::nullopt;
}

std::shared_ptr<TableViewCell> FFViewController::cellForRow(platform::ui::TableView& table,
                                                            const platform::ui::IndexPath& path) {
  if (path.section == 0) {
    // The text row and the count rows use different identifiers, so a cell holding the field is
    // never reused as a count row.
    auto cell = table.dequeueReusableCell("uCell");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "uCell");
      auto field = std::make_shared<platform::ui::TextField>(Rect{10, 12, 300, 25});
      // textFieldShouldReturn stores the text only for a field with this tag.
      field->setTag(1);
      field->setDelegate(sharedAs<FFViewController>());
      field->traits().autocorrectionType = 1;
      field->traits().autocapitalizationType = 0;
      field->setReturnKeyType(platform::ui::TextInputTraits::Done);
      field->setBorderStyle(platform::ui::TextField::BorderStyle::None);
      field->setClearButtonMode(platform::ui::TextField::ViewMode::Always);
      field->setAutoresizingMask(platform::ui::View::FlexibleWidth);
      field->setTextColor(platform::graphics::Color(0.32156, 0.4, 0.5686, 1.0));
      field->setPlaceholder("#FF Prefix");
      // The rows are built when the window first lays the screen out, after it appeared: the field starts
      // with the stored prefix, or going back would store an empty one over it.
      field->setText(UserDefaults::standardUserDefaults().stringForKey(SettingsKeys::followfriday));
      cell->contentView()->addSubview(field);
      usernameValue_ = field;
    }
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    return cell;
  }
  auto cell = table.dequeueReusableCell("pCell");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "pCell");
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  // Text and accessory are set on every pass, because a reused cell still carries those of its
  // former row. With 3 stored, row 3 reads "3  Contacts" and gets the checkmark, and the others
  // have theirs removed.
  cell->textLabel()->setText(std::to_string(path.row) + "  Contacts");
  bool chosen = UserDefaults::standardUserDefaults().integerForKey(SettingsKeys::ffnumber) == path.row;
  cell->setAccessoryType(chosen ? TableViewCell::AccessoryType::Checkmark : TableViewCell::AccessoryType::None);
  return cell;
}

void FFViewController::didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  if (path.section == 1) {
    auto& defaults = UserDefaults::standardUserDefaults();
    // The number must be stored before the reload, since cellForRow reads it back to place the
    // checkmark.
    defaults.setInteger(path.row, SettingsKeys::ffnumber);
    defaults.synchronize();
    // Reloading the whole section also clears the mark on the former row. Section 0 is left out,
    // so a prefix still being typed is not disturbed.
    table.reloadSections({1}, platform::ui::TableView::RowAnimation::None);
  }
  table.deselectRow(path, true);
}

void FFViewController::viewDidAppear(bool) {
  // The row may not exist yet at this point; it then loads the stored text itself when it is
  // built.
  if (auto field = usernameValue()) field->setText(UserDefaults::standardUserDefaults().stringForKey(SettingsKeys::followfriday));
}

// Writes the text as it stands, an empty one included, and then puts the keyboard away.
void FFViewController::storePrefix(platform::ui::TextField& field) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(platform::foundation::Value(field.text()), SettingsKeys::followfriday);
  defaults.synchronize();
  field.resignFirstResponder();
}

bool FFViewController::textFieldShouldReturn(platform::ui::TextField& field) {
  if (field.tag() == 1) storePrefix(field);
  return true;
}

void FFViewController::viewWillDisappear(bool) {
  // If the row was never built there is no field to read, and the stored prefix stays as it was.
  if (auto field = usernameValue()) storePrefix(*field);
}

void FFViewController::dismissError() { VeltrinHDAppDelegate::hideNotification(view().get()); }

void FFViewController::dismissErrorSuccess() {
  VeltrinHDAppDelegate::hideNotification(view().get());
  dismissModalViewControllerAnimated(true);
}

}  // namespace veltrin
