/*
 * Runs a settings table in which one option carries the checkmark. cellForRow() compares each
 * option's value with currentValue(), which reads the shared property if the setting has one and
 * the user defaults otherwise. A tap passes the range check in didSelectRow() and reaches
 * choose(), which subclasses may replace.
 */
#include "SingleChoiceViewController.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::TableViewCell;

SingleChoiceViewController::SingleChoiceViewController(Setting setting) : setting_(std::move(setting)) {}

void SingleChoiceViewController::loadView() { tableView_ = makeGroupedTableView(); }

void SingleChoiceViewController::viewDidLoad() {
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  setTitle(setting_.title);
}

std::optional<std::string> SingleChoiceViewController::titleForHeader(platform::ui::TableView&, int section) {
  return section == 0 ? setting_.header : std::nullopt;
}

std::optional<std::string> SingleChoiceViewController::titleForFooter(platform::ui::TableView&, int section) {
  return section == 0 ? setting_.footer : std::nullopt;
}

int SingleChoiceViewController::currentValue() const {
  if (setting_.sharedValue) return shared().*setting_.sharedValue;
  return static_cast<int>(UserDefaults::standardUserDefaults().integerForKey(setting_.key));
}

std::shared_ptr<TableViewCell> SingleChoiceViewController::cellForRow(platform::ui::TableView&,
                                                                      const platform::ui::IndexPath& path) {
  auto cell = std::make_shared<TableViewCell>();
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  // A row outside the options gets a blank cell instead of reading past the end of the vector.
  if (path.row >= 0 && path.row < static_cast<int>(setting_.options.size())) {
    const Option& option = setting_.options[path.row];
    cell->textLabel()->setText(option.text);
    if (option.value == currentValue()) cell->setAccessoryType(TableViewCell::AccessoryType::Checkmark);
  }
  return cell;
}

void SingleChoiceViewController::didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  // choose() and its overrides index by row without checking, so this test has to stay ahead of
  // them.
  if (path.row < 0 || path.row >= static_cast<int>(setting_.options.size())) return;
  choose(table, path);
}

void SingleChoiceViewController::storeValue(int value) const {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(value, setting_.key);
  defaults.synchronize();
}

void SingleChoiceViewController::choose(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  auto& app = shared();
  int value = setting_.options[path.row].value;
  // Set before the reload, because currentValue() reads this property when the rows are built
  // again.
  if (setting_.sharedValue) app.*setting_.sharedValue = value;
  willStoreChoice(path.row);
  table.reloadSections({0}, platform::ui::TableView::RowAnimation::None);
  // Reads the shared property again instead of using the local value, so a change made to it in
  // willStoreChoice() is what gets stored.
  storeValue(setting_.sharedValue ? app.*setting_.sharedValue : value);
  // Runs after the value is both shared and stored, so a timer or view reset already works with
  // the new choice.
  switch (setting_.after) {
    case AfterChoice::ResetTimer: app.resetTimer(); break;
    case AfterChoice::ResetViews: app.resetViews(); break;
    case AfterChoice::None: break;
  }
  table.deselectRow(path, true);
}

}  // namespace veltrin
