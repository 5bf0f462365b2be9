/*
 * Shows a grouped table with a text field for editing the ID kept in the user defaults under
 * kIDKey. The field is built together with its cell, so wacchenID_ stays null until the table
 * first asks for a row, and the methods that may run earlier test for that. Text is read from the
 * defaults when the cell is made and at each appearance, and written back on Return and when the
 * screen goes away.
 */
#include "WacchenView.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::Rect;

void WacchenView::loadView() {
  auto root = std::make_shared<platform::ui::View>(Rect{0, 0, 320, 480});
  tableView_ = std::make_shared<platform::ui::TableView>(Rect{0, 0, 320, 480}, platform::ui::TableView::Style::Grouped);
  tableView_->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  auto self = sharedAs<WacchenView>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  root->addSubview(tableView_);
  setView(root);
}

std::shared_ptr<platform::ui::TableViewCell> WacchenView::cellForRow(platform::ui::TableView& table,
                                                                     const platform::ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell("uCell");
  // A reused cell already contains its field, so the field is built only with a new cell; adding
  // it each time would stack fields on top of each other.
  if (!cell) {
    cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "uCell");
    wacchenID_ = std::make_shared<platform::ui::TextField>(Rect{10, 12, 300, 25});
    wacchenID_->setTag(1);
    wacchenID_->setDelegate(sharedAs<WacchenView>());
    auto& traits = wacchenID_->traits();
    traits.autocorrectionType = 1;      // no
    traits.autocapitalizationType = 0;  // none
    traits.returnKeyType = platform::ui::TextInputTraits::Done;
    wacchenID_->setBorderStyle(platform::ui::TextField::BorderStyle::None);
    wacchenID_->setClearButtonMode(platform::ui::TextField::ViewMode::Always);
    wacchenID_->setAutoresizingMask(platform::ui::View::FlexibleWidth);
    wacchenID_->setTextColor(platform::graphics::Color(0.32156, 0.4, 0.5686, 1.0));
    wacchenID_->setPlaceholder("Wacchen ID");
    wacchenID_->setText(UserDefaults::standardUserDefaults().stringForKey(kIDKey));
    cell->contentView()->addSubview(wacchenID_);
  }
  (void)path;
  cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
  return cell;
}

void WacchenView::viewDidLoad() {
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
}

std::optional<std::string> WacchenView::titleForHeader(platform::ui::TableView&, int section) {
  if (section != 0) return std::nullopt;
  return std::string("Wacchen ID");
}

void WacchenView::didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  table.deselectRow(path, true);
}

void WacchenView::store() {
  // Without a field there is no text to save, and the stored ID must stay as it is.
  if (!wacchenID_) return;
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(platform::foundation::Value(wacchenID_->text()), kIDKey);
  defaults.synchronize();
}

bool WacchenView::textFieldShouldReturn(platform::ui::TextField& field) {
  // Tag 1 is the one given in cellForRow. The text is saved before the keyboard is dismissed.
  if (field.tag() == 1) {
    store();
    field.resignFirstResponder();
  }
  return true;
}

void WacchenView::viewDidAppear(bool) {
  // Needed because a cell that already exists is not filled again by cellForRow; this picks up an
  // ID changed elsewhere since.
  if (wacchenID_) wacchenID_->setText(UserDefaults::standardUserDefaults().stringForKey(kIDKey));
}

void WacchenView::viewWillDisappear(bool) {
  // Saves text typed without pressing Return.
  store();
  if (wacchenID_) wacchenID_->resignFirstResponder();
}

}  // namespace veltrin
