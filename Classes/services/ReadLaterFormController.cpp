/*
 * Runs a two-row login form whose service-specific parts, the texts and the check itself, come
 * from the subclass. viewDidAppear fills the fields from the stored defaults, and verifyAccount
 * either starts a check or clears the stored login. The subclass passes the answer to succeed,
 * which stores the login and closes the form, or to fail, which leaves it open. Notices are taken
 * down by delayed calls made through after. The text fields belong to the table's cells and are
 * held here only weakly, so they can be missing until the rows exist.
 */
#include "ReadLaterFormController.h"

#include "Classes/api/ServiceConnection.h"
#include "MediaAppServices.h"
#include "MediaScreenRules.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace veltrin {

using namespace platform::ui;
using platform::foundation::RunLoop;
using platform::foundation::UserDefaults;
using platform::foundation::Value;
using platform::graphics::Color;
using platform::graphics::Font;

namespace {

// The tags tie the three places together: cellForRow sets them, field looks fields up by them, and
// textFieldShouldReturn tells the fields apart by them.
constexpr int kUsernameTag = 1;
constexpr int kPasswordTag = 2;

// Values 1 and 2 count as portrait and make the rotation handler record 0; any other value, such
// as 3, records 1.
bool isPortrait(int orientation) { return orientation == 1 || orientation == 2; }

}  // namespace

ReadLaterFormController::ReadLaterFormController(std::string interfaceFileName)
    : ViewController(std::move(interfaceFileName)) {}

ReadLaterFormController::~ReadLaterFormController() {
  for (RunLoop::TaskId id : timers_) RunLoop::main().cancel(id);
}

void ReadLaterFormController::viewDidLoad() {
  const int flexible = View::FlexibleWidth | View::FlexibleHeight;
  view()->setAutoresizingMask(flexible);
  if (dimmedBackground) {
    dimmedBackground->setAutoresizingMask(flexible);
    dimmedBackground->setHidden(true);
  }
}

void ReadLaterFormController::viewWillAppear(bool) {}

void ReadLaterFormController::viewDidAppear(bool) {
  const Texts t = texts();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (t.synchronizeBeforeFilling) defaults.synchronize();
  // The rows make the fields; the table lays them out before the form is seen.
  if (tableView && !usernameValue.lock()) tableView->layoutIfNeeded();
  auto name = field(kUsernameTag);
  auto password = field(kPasswordTag);
  if (name) {
    name->becomeFirstResponder();
    // The fields are refilled on every appearance, so text typed but not stored is replaced.
    name->setText(defaults.stringForKey(t.loginKey));
  }
  if (password) password->setText(defaults.stringForKey(t.passwordKey));
}

// The two field pointers are weak and need no reset; they empty once the cells that own the fields
// are gone.
void ReadLaterFormController::viewDidUnload() {
  tableView.reset();
  checkingAccount.reset();
  dimmedBackground.reset();
  cancel.reset();
  save.reset();
  navBar.reset();
}

void ReadLaterFormController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  MediaScreenRules::purgeImageCache();
}

bool ReadLaterFormController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return MediaScreenRules::allowsOrientation(orientation);
}

void ReadLaterFormController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  if (MediaAppServices* shell = MediaAppServices::getDelegate()) shell->setcurrentOrientation(isPortrait(orientation) ? 0 : 1);
}

std::shared_ptr<TextField> ReadLaterFormController::field(int tag) {
  // Any tag other than the username's yields the password field. The result is null while that row
  // has not been made.
  return tag == kUsernameTag ? usernameValue.lock() : passwordValue.lock();
}

void ReadLaterFormController::showNotice(const std::string& message) {
  if (MediaAppServices* shell = MediaAppServices::getDelegate()) shell->showNotification(message, *view());
}

void ReadLaterFormController::hideNotice() {
  if (MediaAppServices* shell = MediaAppServices::getDelegate()) shell->hideNotification(*view());
}

void ReadLaterFormController::after(double seconds, void (ReadLaterFormController::*method)()) {
  // A pending timer keeps its target until it fires.
  auto self = std::static_pointer_cast<ReadLaterFormController>(shared_from_this());
  timers_.push_back(RunLoop::main().performAfter(seconds, [self, method] { ((*self).*method)(); }));
}

void ReadLaterFormController::verifyAccount() {
  const Texts t = texts();
  auto name = field(kUsernameTag);
  auto password = field(kPasswordTag);
  const std::string user = name ? name->text() : std::string();
  const std::string pass = password ? password->text() : std::string();
  if (name) name->resignFirstResponder();
  if (password) password->resignFirstResponder();
  // Both fields filled, or just the name where the service needs no password, starts a check.
  // Otherwise the stored login is removed: a name with an empty password clears it when a password
  // is required. Emptying the form is thus the way to forget an account.
  if (!user.empty() && (!t.needsPassword || !pass.empty())) {
    showNotice("Authenticating...");
    // The client is kept until succeed or fail resets it.
    client_ = startCheck(user, pass);
    return;
  }
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.removeObjectForKey(t.loginKey);
  defaults.removeObjectForKey(t.passwordKey);
  defaults.synchronize();
  showNotice("Cleared");
  after(1.0, &ReadLaterFormController::dismissErrorSuccess);
}

void ReadLaterFormController::succeed(const std::string& message) {
  client_.reset();
  const Texts t = texts();
  auto name = field(kUsernameTag);
  auto password = field(kPasswordTag);
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(Value(name ? name->text() : std::string()), t.loginKey);
  // An empty or missing field is stored as an empty string rather than left out, so both keys
  // exist after a success and a save that tests only for missing keys can go ahead.
  defaults.setObject(Value(password ? password->text() : std::string()), t.passwordKey);
  defaults.synchronize();
  // The "Authenticating..." notice is taken down before the result is shown in its place.
  hideNotice();
  showNotice(message);
  after(1.0, &ReadLaterFormController::dismissErrorSuccess);
}

void ReadLaterFormController::fail(const std::string& message) {
  client_.reset();
  hideNotice();
  showNotice(message);
  // Only the notice goes away after a second; the form stays open for another try, and the login
  // stored earlier is not touched.
  after(1.0, &ReadLaterFormController::dismissError);
}

void ReadLaterFormController::dismissView() {
  // Whichever field has the focus gives it up before the form closes.
  if (auto name = field(kUsernameTag)) name->resignFirstResponder();
  if (auto password = field(kPasswordTag)) password->resignFirstResponder();
  dismissModalViewControllerAnimated(true);
}

void ReadLaterFormController::dismissError() { hideNotice(); }

void ReadLaterFormController::dismissErrorSuccess() {
  // Used after both a successful check and a clearing, so either one closes the form once its
  // notice has been up for a second.
  hideNotice();
  dismissModalViewControllerAnimated(true);
}

void ReadLaterFormController::showAlert(const std::string& text) {
  showNotice(text);
  after(2.0, &ReadLaterFormController::dismissAlert);
}

void ReadLaterFormController::dismissAlert() { hideNotice(); }

int ReadLaterFormController::numberOfSections(TableView&) { return 1; }

int ReadLaterFormController::numberOfRows(TableView&, int) { return 2; }

std::optional<std::string> ReadLaterFormController::titleForFooter(TableView&, int) {
  const Texts t = texts();
  return std::string(t.footerQuestion) + "\nSign up free at " + t.signUpAddress;
}

std::shared_ptr<TableViewCell> ReadLaterFormController::cellForRow(TableView& table, const IndexPath& indexPath) {
  const bool isName = indexPath.row == 0;
  // Each row has its own identifier, so a reused cell already holds the right field, and the weak
  // pointer set when it was made still refers to it.
  const std::string identifier = isName ? "uCell" : "pCell";
  std::shared_ptr<TableViewCell> cell = table.dequeueReusableCell(identifier);
  if (cell) return cell;
  cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
  cell->setSelectionStyle(TableViewCell::SelectionStyle::None);

  auto label = std::make_shared<Label>(Rect(10, 0, 100, 44));
  label->setText(isName ? "Username" : "Password");
  label->setFont(Font::boldSystemFont(17));
  label->setBackgroundColor(Color::clear());
  cell->contentView()->addSubview(label);

  const Texts t = texts();
  auto input = std::make_shared<TextField>(Rect(105, 12, 195, 25));
  input->setBorderStyle(TextField::BorderStyle::None);
  input->setClearButtonMode(TextField::ViewMode::Always);
  input->setAutoresizingMask(View::FlexibleWidth);
  input->traits().autocorrectionType = 1;
  input->traits().autocapitalizationType = 0;
  input->setTextColor(fieldColor());
  input->setDelegate(std::dynamic_pointer_cast<TextFieldDelegate>(shared_from_this()));
  input->setTag(isName ? kUsernameTag : kPasswordTag);
  if (isName) {
    input->setReturnKeyType(TextInputTraits::Next);
    // A null placeholder means the service has none, so it must not reach setPlaceholder.
    if (t.usernamePlaceholder) input->setPlaceholder(t.usernamePlaceholder);
    usernameValue = input;
  } else {
    input->setSecureTextEntry(true);
    input->setReturnKeyType(TextInputTraits::Go);
    if (t.passwordPlaceholder) input->setPlaceholder(t.passwordPlaceholder);
    passwordValue = input;
  }
  // From here the cell owns the field; until now only the local pointer kept it alive, as the
  // member is weak.
  cell->contentView()->addSubview(input);
  return cell;
}

bool ReadLaterFormController::textFieldShouldReturn(TextField& textField) {
  // Return in the username row moves on to the password, and in the password row it submits the
  // form just as verifyAccount does when called directly.
  if (textField.tag() == kUsernameTag) {
    if (auto password = field(kPasswordTag)) password->becomeFirstResponder();
  } else if (textField.tag() == kPasswordTag) {
    textField.resignFirstResponder();
    verifyAccount();
  }
  return true;
}

}  // namespace veltrin
