/*
 * Builds a two-field form in code, fills it from the user defaults and writes both texts back on
 * saving. The registered builder makes the views and passes them in through setOutlets() before it
 * connects the table, and viewDidLoad() then uses those members without null checks, so this order
 * has to stay. Saving shows a notice over the form and closes both from a delayed call on the main
 * run loop; cancelling closes the form at once. viewDidUnload() empties the same members by
 * passing setOutlets() an empty set.
 */
#include "BitLyApiKeyViewController.h"

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::Rect;

namespace {

// A row of the form: its name on the left, the field on the right, both inside the grouped row's rounded
// edges; laid out for the cell's first width (320), the field then follows the row's width.
std::shared_ptr<platform::ui::TableViewCell> fieldCell(const std::string& name,
                                                      const std::shared_ptr<platform::ui::TextField>& field) {
  // The label ends at 20 + 95 = 115, five points before the fields made below, which start at 120
  // and end at 300, 20 short of the 320-wide row.
  auto cell = std::make_shared<platform::ui::TableViewCell>();
  cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
  auto label = std::make_shared<platform::ui::Label>(Rect{20, 12, 95, 25});
  label->setText(name);
  label->setFont(platform::graphics::Font::boldSystemFont(17));
  label->setBackgroundColor(platform::graphics::Color::clear());
  cell->contentView()->addSubview(label);
  // Only the width stretches, so both side margins hold: when the content view grows from 320 to
  // 540, the field grows from 180 to 400.
  field->setAutoresizingMask(platform::ui::View::FlexibleWidth);
  cell->contentView()->addSubview(field);
  return cell;
}

}  // namespace

// The form's file: its own bar (Cancel, Save) above a table of two rows, a dimmed cover and a spinner.
const platform::ui::InterfaceFile::Registration kBitLyApiKeyViewControllerInterface(
    "BitLyApiKeyViewController", [](platform::ui::Responder* owner) -> platform::ui::InterfaceFile::Objects {
      // An owner of another class gets no views and an empty object list.
      auto* form = dynamic_cast<BitLyApiKeyViewController*>(owner);
      if (!form) return {};
      auto root = std::make_shared<platform::ui::View>(Rect{0, 0, 540, 620});
      root->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
      root->setBackgroundColor(platform::graphics::Color::fromWhite(0.9));
      // Weak because the form owns the buttons and the buttons own their actions: a shared pointer
      // captured there would make a cycle that keeps the form alive.
      std::weak_ptr<BitLyApiKeyViewController> weak = form->sharedAs<BitLyApiKeyViewController>();
      auto button = [&](const std::string& title, void (BitLyApiKeyViewController::*action)()) {
        auto item = platform::ui::BarButtonItem::withTitle(title);
        // The outer lambda captures by reference, but this one copies `weak` and `action`, since
        // it runs long after the builder has returned. A tap after the form is gone does nothing.
        item->setAction(weak, [weak, action](platform::ui::BarButtonItem&) {
          if (auto self = weak.lock()) ((*self).*action)();
        });
        return item;
      };
      BitLyApiKeyViewController::Outlets outlets;
      outlets.cancel = button("Cancel", &BitLyApiKeyViewController::dismissView);
      outlets.save = button("Save", &BitLyApiKeyViewController::verifyAccount);
      outlets.navBar = std::make_shared<platform::ui::NavigationBar>(Rect{0, 0, 540, 44});
      outlets.navBar->setAutoresizingMask(platform::ui::View::FlexibleWidth);
      auto item = std::make_shared<platform::ui::NavigationItem>("Bit.ly Account");
      item->setLeftBarButtonItem(outlets.cancel);
      item->setRightBarButtonItem(outlets.save);
      outlets.navBar->pushNavigationItem(item);
      // Starts under the 44-point bar and fills the rest of the root: 44 + 576 = 620.
      outlets.tableView = std::make_shared<platform::ui::TableView>(Rect{0, 44, 540, 576},
                                                                    platform::ui::TableView::Style::Grouped);
      outlets.tableView->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
      const Rect fieldFrame{120, 12, 180, 25};
      outlets.usernameValue = std::make_shared<platform::ui::TextField>(fieldFrame);
      outlets.usernameValue->setPlaceholder("Login");
      outlets.passwordValue = std::make_shared<platform::ui::TextField>(fieldFrame);
      outlets.passwordValue->setPlaceholder("API Key");
      outlets.loginCell = fieldCell("Login", outlets.usernameValue);
      outlets.passwordCell = fieldCell("API Key", outlets.passwordValue);
      outlets.dimmedBackground = std::make_shared<platform::ui::View>(root->bounds());
      outlets.dimmedBackground->setBackgroundColor(platform::graphics::Color::fromWhite(0, 0.5));
      // Centred on the 540 by 620 root to within half a point: 251 + 18.5 = 269.5 and 291 + 18.5 =
      // 309.5.
      outlets.checkingAccount = std::make_shared<platform::ui::ActivityIndicator>(
          Rect{251, 291, 37, 37}, platform::ui::ActivityIndicator::WhiteLarge);
      outlets.checkingAccount->setHidesWhenStopped(true);
      // Later subviews lie on top, so the cover goes over the table and the bar, and the spinner
      // over the cover.
      root->addSubview(outlets.tableView);
      root->addSubview(outlets.navBar);
      root->addSubview(outlets.dimmedBackground);
      root->addSubview(outlets.checkingAccount);
      // The table asks its data source at once: the form has its outlets before the table is wired to it.
      auto table = outlets.tableView;
      // The move empties `outlets`, which is why the table was copied out first for the two calls
      // after it.
      form->setOutlets(std::move(outlets));
      table->setDataSource(weak);
      table->setDelegate(weak);
      form->setView(root);
      // The form already holds everything through setOutlets() and setView(), so the list has
      // nothing to add.
      return {};
    });

// The same string names the registration above; change both together.
BitLyApiKeyViewController::BitLyApiKeyViewController() : ShellScreen("BitLyApiKeyViewController") {}

void BitLyApiKeyViewController::setOutlets(Outlets outlets) {
  loginCell_ = std::move(outlets.loginCell);
  passwordCell_ = std::move(outlets.passwordCell);
  usernameValue_ = std::move(outlets.usernameValue);
  passwordValue_ = std::move(outlets.passwordValue);
  tableView_ = std::move(outlets.tableView);
  checkingAccount_ = std::move(outlets.checkingAccount);
  dimmedBackground_ = std::move(outlets.dimmedBackground);
  cancel_ = std::move(outlets.cancel);
  // Reads the member because the move has just emptied outlets.cancel. With an empty set of
  // outlets the base class is given null here, so it does not keep the old button.
  setCancelItem(cancel_);
  save_ = std::move(outlets.save);
  navBar_ = std::move(outlets.navBar);
}

void BitLyApiKeyViewController::viewDidLoad() {
  dimmedBackground_->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  dimmedBackground_->setHidden(true);
  auto self = sharedAs<BitLyApiKeyViewController>();
  usernameValue_->setDelegate(self);
  passwordValue_->setDelegate(self);
  // textFieldShouldReturn() tells the fields apart by these tags alone.
  usernameValue_->setTag(1);
  passwordValue_->setTag(2);
  // A starting frame; viewWillAppear() replaces it with one as wide as the view when the
  // orientation is 0 or 1.
  navBar_->setFrame(Rect{0, 0, 320, kPortraitBarHeight});
  auto& defaults = UserDefaults::standardUserDefaults();
  // Runs at each load of the view, so text typed but not saved gives way to the stored values when
  // the view is loaded again.
  usernameValue_->setText(defaults.stringForKey(kLoginKey));
  passwordValue_->setText(defaults.stringForKey(kAPIKeyKey));
}

void BitLyApiKeyViewController::viewDidUnload() { setOutlets({}); }

// Orientation 1 gets the 32-point bar and 0 the 44-point one; other values leave the frames as
// they are. In a 540 by 620 view, orientation 1 puts the table at 32 with a height of 588.
void BitLyApiKeyViewController::viewWillAppear(bool) {
  int orientation = VeltrinHDAppDelegate::getCurrentOrientation();
  if (orientation != 0 && orientation != 1) return;
  double bar = orientation == 1 ? kLandscapeBarHeight : kPortraitBarHeight;
  Rect bounds = view()->bounds();
  navBar_->setFrame(Rect{0, 0, bounds.size.width, bar});
  tableView_->setFrame(Rect{0, bar, bounds.size.width, bounds.size.height - bar});
}

void BitLyApiKeyViewController::viewDidAppear(bool) { usernameValue_->becomeFirstResponder(); }

// Hands out the two cells built with the form, so the typed text lives in the fields and not in
// recycled cells. Any row past them gets a blank cell.
std::shared_ptr<platform::ui::TableViewCell> BitLyApiKeyViewController::cellForRow(platform::ui::TableView&,
                                                                                   const platform::ui::IndexPath& path) {
  if (path.row == 0) return loginCell_;
  if (path.row == 1) return passwordCell_;
  return std::make_shared<platform::ui::TableViewCell>();
}

std::optional<std::string> BitLyApiKeyViewController::titleForFooter(platform::ui::TableView&, int section) {
  if (section != 0) return std::nullopt;
  return std::string(kFooter);
}

bool BitLyApiKeyViewController::textFieldShouldReturn(platform::ui::TextField& field) {
  if (field.tag() == 1) {
    passwordValue_->becomeFirstResponder();
  } else if (field.tag() == 2) {
    field.resignFirstResponder();
    // Return in the second field takes the same path as the Save button.
    verifyAccount();
  }
  return true;
}

// Needs the outlets in place, as it reads both fields directly. Empty texts are stored too and
// replace earlier values.
void BitLyApiKeyViewController::verifyAccount() {
  usernameValue_->resignFirstResponder();
  passwordValue_->resignFirstResponder();
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(platform::foundation::Value(usernameValue_->text()), kLoginKey);
  defaults.setObject(platform::foundation::Value(passwordValue_->text()), kAPIKeyKey);
  defaults.synchronize();
  showNoticeThenClose(kSavedNotice, kSavedNoticeSeconds);
}

void BitLyApiKeyViewController::showAlert(const std::string& text) { showNoticeThenClose(text, kAlertSeconds); }

// The delayed call holds the form weakly, so waiting does not keep a closed form alive, and it
// does nothing once the form is gone.
void BitLyApiKeyViewController::showNoticeThenClose(const std::string& text, double seconds) {
  VeltrinHDAppDelegate::showNotification(text, view().get());
  std::weak_ptr<BitLyApiKeyViewController> weak = sharedAs<BitLyApiKeyViewController>();
  platform::foundation::RunLoop::main().performAfter(seconds, [weak] {
    if (auto self = weak.lock()) self->dismissAlert();
  });
}

void BitLyApiKeyViewController::dismissAlert() {
  dismissError();
  // Cancel can close the form while the notice is still waiting, so the presenter is checked
  // before dismissing.
  if (presentingViewController()) dismissModalViewControllerAnimated(true);
}

void BitLyApiKeyViewController::dismissError() {
  // The notice is hosted by the form's view, so there is nothing to hide once that view is
  // unloaded.
  if (isViewLoaded()) VeltrinHDAppDelegate::hideNotification(view().get());
}

void BitLyApiKeyViewController::dismissView() {
  usernameValue_->resignFirstResponder();
  passwordValue_->resignFirstResponder();
  if (presentingViewController()) dismissModalViewControllerAnimated(true);
}

}  // namespace veltrin
