#include "BitLyApiKeyViewController.h"

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::Rect;

namespace {

std::shared_ptr<platform::ui::TableViewCell> fieldCell(const std::shared_ptr<platform::ui::TextField>& field) {
  auto cell = std::make_shared<platform::ui::TableViewCell>();
  cell->contentView()->addSubview(field);
  return cell;
}

}  // namespace

void BitLyApiKeyViewController::viewDidLoad() {
  auto root = view();
  Rect bounds = root->bounds();
  dimmedBackground_ = std::make_shared<platform::ui::View>(bounds);
  dimmedBackground_->setHidden(true);
  root->addSubview(dimmedBackground_);
  auto self = sharedAs<BitLyApiKeyViewController>();
  usernameValue_ = std::make_shared<platform::ui::TextField>(Rect{120, 12, 180, 25});
  passwordValue_ = std::make_shared<platform::ui::TextField>(Rect{120, 12, 180, 25});
  usernameValue_->setDelegate(self);
  passwordValue_->setDelegate(self);
  usernameValue_->setTag(1);
  passwordValue_->setTag(2);
  usernameValue_->setPlaceholder("Login");
  passwordValue_->setPlaceholder("API Key");
  loginCell_ = fieldCell(usernameValue_);
  passwordCell_ = fieldCell(passwordValue_);
  navBar_ = std::make_shared<platform::ui::NavigationBar>(Rect{0, 0, 320, kPortraitBarHeight});
  root->addSubview(navBar_);
  tableView_ = std::make_shared<platform::ui::TableView>(Rect{0, kPortraitBarHeight, bounds.size.width,
                                                              bounds.size.height - kPortraitBarHeight});
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  root->addSubview(tableView_);
  auto& defaults = UserDefaults::standardUserDefaults();
  usernameValue_->setText(defaults.stringForKey(kLoginKey));
  passwordValue_->setText(defaults.stringForKey(kAPIKeyKey));
}

void BitLyApiKeyViewController::viewWillAppear(bool) {
  int orientation = VeltrinHDAppDelegate::getCurrentOrientation();
  if (orientation != 0 && orientation != 1) return;
  double bar = orientation == 1 ? kLandscapeBarHeight : kPortraitBarHeight;
  Rect bounds = view()->bounds();
  navBar_->setFrame(Rect{0, 0, bounds.size.width, bar});
  tableView_->setFrame(Rect{0, bar, bounds.size.width, bounds.size.height - bar});
}

void BitLyApiKeyViewController::viewDidAppear(bool) { usernameValue_->becomeFirstResponder(); }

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
    verifyAccount();
  }
  return true;
}

void BitLyApiKeyViewController::verifyAccount() {
  usernameValue_->resignFirstResponder();
  passwordValue_->resignFirstResponder();
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(platform::foundation::Value(usernameValue_->text()), kLoginKey);
  defaults.setObject(platform::foundation::Value(passwordValue_->text()), kAPIKeyKey);
  defaults.synchronize();
  VeltrinHDAppDelegate::showNotification(kSavedNotice, view().get());
  std::weak_ptr<BitLyApiKeyViewController> weak = sharedAs<BitLyApiKeyViewController>();
  platform::foundation::RunLoop::main().performAfter(kSavedNoticeSeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    VeltrinHDAppDelegate::hideNotification(self->view().get());
    if (self->presentingViewController()) self->dismissModalViewControllerAnimated(true);
  });
}

void BitLyApiKeyViewController::dismissView() {
  usernameValue_->resignFirstResponder();
  passwordValue_->resignFirstResponder();
  if (presentingViewController()) dismissModalViewControllerAnimated(true);
}

}  // namespace veltrin
