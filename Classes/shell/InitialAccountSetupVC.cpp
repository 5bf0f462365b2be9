/*
 * Runs the username and password sign-in form, from its page layout to the finished account.
 * verifyAccount checks the name, remembers the current account in previous_ and starts the token
 * exchange; the token makes a provisional user active, whose profile is then fetched and stored as
 * the full account. A failure or an early close goes through stopAttempt, which puts the
 * remembered account back. previous_ also serves as the sign that an attempt is running, so
 * callbacks that find it empty do nothing.
 */
#include "InitialAccountSetupVC.h"

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/POSIXRegex.h"
#include "Classes/api/ServiceHosts.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"

namespace veltrin {

using platform::ui::Button;
using platform::ui::Rect;
using platform::ui::TextField;
using platform::ui::View;

namespace {

// Dereferences without a test, so the application delegate must exist before this is called.
VeltrinHDAppDelegate& shared() { return *VeltrinHDAppDelegate::getDelegate(); }

// The action has to be a method of the form without parameters; it runs when a touch ends inside
// the button.
std::shared_ptr<Button> addButton(View& container, const Rect& frame, const std::string& title,
                                  const std::shared_ptr<InitialAccountSetupVC>& form,
                                  void (InitialAccountSetupVC::*action)()) {
  auto button = std::make_shared<Button>(frame, Button::Type::RoundedRect);
  button->setTitle(title, platform::ui::Control::Normal);
  button->addTarget(form, action, platform::ui::Control::TouchUpInside);
  container.addSubview(button);
  return button;
}

// Light text with a dark shadow, readable on the dark linen.
std::shared_ptr<platform::ui::Label> addCaption(View& container, const Rect& frame, const std::string& text) {
  auto caption = std::make_shared<platform::ui::Label>(frame);
  caption->setText(text);
  caption->setTextColor(platform::graphics::Color::fromWhite(0.9));
  caption->setShadowColor(platform::graphics::Color::fromWhite(0, 0.6));
  caption->setBackgroundColor(platform::graphics::Color::clear());
  container.addSubview(caption);
  return caption;
}

// Caption and field share one line: the caption starts at 134 and is 150 wide, so the field begins
// at 284 and ends at 634.
std::shared_ptr<TextField> addField(View& container, double y, const std::string& label, const std::string& placeholder) {
  auto caption = addCaption(container, Rect{134, y, 150, 31}, label);
  auto field = std::make_shared<TextField>(Rect{284, y, 350, 31});
  field->setBorderStyle(TextField::BorderStyle::RoundedRect);
  // What is typed reads at the size of the caption beside it.
  field->setFont(caption->font());
  field->setPlaceholder(placeholder);
  field->traits().autocorrectionType = 1;
  field->traits().autocapitalizationType = 0;
  container.addSubview(field);
  return field;
}

// The form's page: the fields and buttons in a container over the linen background.
const platform::ui::InterfaceFile::Registration kInitialAccountSetupVCInterface(
    InitialAccountSetupVC::kInterfaceFile, [](platform::ui::Responder* owner) -> platform::ui::InterfaceFile::Objects {
      auto* controller = dynamic_cast<InitialAccountSetupVC*>(owner);
      // An owner of another class gets no page.
      if (!controller) return {};
      auto form = controller->sharedAs<InitialAccountSetupVC>();
      auto page = std::make_shared<View>(Rect{0, 0, 768, 1004});
      auto background = std::make_shared<platform::ui::ImageView>(Rect{0, 0, 768, 1004});
      background->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
      page->addSubview(background);
      // Laid out for the whole screen: centred across the width, the way a turn places it.
      auto container = std::make_shared<View>(Rect{0, 100, 768, 357});
      // Flexible margins on both sides keep the width at 768 and split any extra space between
      // left and right.
      container->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
      page->addSubview(container);
      addCaption(*container, Rect{134, 20, 500, 40}, "Sign in with your Twitter username and password");
      auto username = addField(*container, 90, "Username", "Username");
      auto password = addField(*container, 140, "Password", "Password");
      password->setSecureTextEntry(true);
      // Ends at 484 + 150 = 634, in line with the right edge of the fields.
      auto save = addButton(*container, {484, 200, 150, 40}, "Sign In", form, &InitialAccountSetupVC::verifyAccount);
      auto cancel = addButton(*container, {284, 200, 150, 40}, "Cancel", form, &InitialAccountSetupVC::dismissView);
      addButton(*container, {284, 270, 350, 40}, "Create an account", form, &InitialAccountSetupVC::visitTwitter);
      // The outlets are filled in before the page becomes the view, so that viewDidLoad finds them
      // when it sets tags and delegates.
      controller->setOutlets(username, password, save, cancel, container, background);
      controller->setView(page);
      return {};
    });

}  // namespace

// The name must match the registration above, which builds the page for it.
InitialAccountSetupVC::InitialAccountSetupVC() : ViewController(kInterfaceFile) {}

// Either request may still be running with this form as its receiver, so both are cancelled before
// it goes.
InitialAccountSetupVC::~InitialAccountSetupVC() {
  if (twitterEngine_) twitterEngine_->cancelAccessTokenExchange();
  if (client_) client_->cancel();
}

void InitialAccountSetupVC::setOutlets(std::shared_ptr<TextField> username, std::shared_ptr<TextField> password,
                                       std::shared_ptr<Button> save, std::shared_ptr<Button> cancel,
                                       std::shared_ptr<View> container,
                                       std::shared_ptr<platform::ui::ImageView> background) {
  usernameValue_ = std::move(username);
  passwordValue_ = std::move(password);
  save_ = std::move(save);
  cancel_ = std::move(cancel);
  container_ = std::move(container);
  background_ = std::move(background);
}

void InitialAccountSetupVC::viewDidLoad() {
  view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  // While no account is set up, Cancel stays disabled and the form cannot be left by it.
  if (cancel_ && shared().noAccountsSet()) cancel_->setEnabled(false);
  auto self = sharedAs<InitialAccountSetupVC>();
  if (usernameValue_) {
    usernameValue_->setTag(1);
    usernameValue_->setDelegate(self);
  }
  if (passwordValue_) {
    passwordValue_->setTag(2);
    passwordValue_->setDelegate(self);
  }
  view()->setBackgroundColor(platform::graphics::Color::fromPatternImage(BundleImages::named("backLinenDark.png")));
}

void InitialAccountSetupVC::viewDidAppear(bool) {
  if (usernameValue_) usernameValue_->becomeFirstResponder();
}

// Return in the username field moves on to the password; in the password field it submits, just as
// the Sign In button does. The fields are told apart by address.
bool InitialAccountSetupVC::textFieldShouldReturn(TextField& field) {
  if (&field == usernameValue_.get()) {
    if (passwordValue_) passwordValue_->becomeFirstResponder();
  } else if (&field == passwordValue_.get()) {
    field.resignFirstResponder();
    verifyAccount();
  }
  return true;
}

void InitialAccountSetupVC::verifyAccount() {
  // A second tap or Return during a running attempt is ignored; otherwise remember() would record
  // the half-finished sign-in as the account to go back to.
  if (!usernameValue_ || !passwordValue_ || previous_) return;
  const std::string typed = usernameValue_->text();
  // A name that does not match is refused before anything changes, so the form stays open and
  // ready for another try.
  if (!matchesWithSubstring(typed, kNamePattern, nullptr)) {
    showAlert2(kNameRefused);
    return;
  }
  const std::string trimmed = platform::foundation::text::trimWhitespaceAndNewlines(typed);
  // If the name, without surrounding whitespace, is already in the list, the form closes and no
  // request is made. Empty slots in the list are skipped.
  for (const auto& account : shared().accountsInfo()) {
    if (account && account->username().text() == trimmed) {
      dismissView();
      return;
    }
  }
  if (save_) save_->setEnabled(false);
  // Cancel remains available during the attempt when another account exists, so the user can
  // abandon it.
  if (cancel_) cancel_->setEnabled(!shared().noAccountsSet());
  VeltrinHDAppDelegate::showNotification(kWorkingNotice, view().get());
  usernameValue_->resignFirstResponder();
  passwordValue_->resignFirstResponder();
  // This has to come before saveSettings, which overwrites the active name and password; taken
  // afterwards, the copy would hold the new values and a failure could not bring back the old
  // ones.
  previous_ = SignedInAccount::remember(shared());
  saveSettings();

  // An exchange left over from an earlier try is stopped before its engine is replaced. The new
  // engine needs both consumer values before the request starts.
  if (twitterEngine_) twitterEngine_->cancelAccessTokenExchange();
  twitterEngine_ = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(sharedAs<InitialAccountSetupVC>());
  OAConsumer consumer = ConsumerKeys::applicationConsumer();
  twitterEngine_->setConsumerKey(consumer.key());
  twitterEngine_->setConsumerSecret(consumer.secret());
  xAuthAccessTokenRequestButtonTouchUpInside();
}

void InitialAccountSetupVC::saveSettings() {
  if (!usernameValue_ || !passwordValue_) return;
  shared().setActiveUsername(usernameValue_->text());
  shared().setActivePassword(passwordValue_->text());
}

void InitialAccountSetupVC::xAuthAccessTokenRequestButtonTouchUpInside() {
  if (twitterEngine_ && usernameValue_ && passwordValue_) {
    twitterEngine_->exchangeAccessTokenForUsername(usernameValue_->text(), passwordValue_->text());
  }
}

void InitialAccountSetupVC::storeCachedTwitterXAuthAccessTokenString(const std::string& tokenString,
                                                                      const std::string& username) {
  // Clearing a token also arrives here, with the empty text; only a token of a running attempt counts.
  if (tokenString.empty() || !previous_) return;
  // Token and name are kept for userInfoFetched, which needs them to store the account. The
  // provisional user stays active until then, or until stopAttempt restores the earlier one.
  currentTokenString_ = tokenString;
  currentUserName_ = username;
  shared().setActiveUser(SignedInAccount::provisional(username, tokenString));
  fetchUserInfo(username);
}

// Both failure callbacks lead to the same message. If both arrive for one attempt, the first
// clears previous_ through fail, so the second shows nothing.
void InitialAccountSetupVC::twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>&) {
  if (previous_) fail(XAuthTwitterEngine::kLoginFailed);
}

void InitialAccountSetupVC::twitterXAuthConnectionDidFailWithErrorString(const std::string&) {
  if (previous_) fail(XAuthTwitterEngine::kLoginFailed);
}

void InitialAccountSetupVC::fetchUserInfo(const std::optional<std::string>& screenName) {
  // One profile request at a time: a client still held means one is running.
  if (client_ || !screenName) return;
  client_ = TwitterClient::create(sharedAs<InitialAccountSetupVC>(), &InitialAccountSetupVC::userInfoFetched);
  client_->getUser(*screenName);
}

void InitialAccountSetupVC::userInfoFetched(TwitterClient& request, TwitterClient::Result reply) {
  // Cleared on each outcome, since fetchUserInfo refuses to start while a client is held.
  client_.reset();
  if (!previous_) return;
  if (request.hasError()) {
    fail(request.errorDetail());
    return;
  }
  // The profile must be a dictionary. For another kind of reply, fail gets an empty text: the
  // attempt is undone and the form enabled again, but no message appears.
  if (!reply || !reply->asDictionary()) {
    fail("");
    return;
  }
  // The attempt counts as successful from here. With previous_ empty, a later dismissView or late
  // callback no longer rolls the account back.
  previous_.reset();
  auto& app = shared();
  SignedInAccount::store(app, *reply, passwordValue_ ? passwordValue_->text() : std::string(), currentTokenString_,
                         currentUserName_);
  // Tells whichever opener is still alive, the accounts list first; the second is asked only when
  // the first is gone. Both are weak references, so the form does not keep its opener alive.
  if (auto accounts = delegate_.lock()) {
    accounts->reloadTable();
    accounts->setNeedsReloading();
  } else if (auto owner = delegate2_.lock()) {
    owner->firstLoad();
  }
  VeltrinHDAppDelegate::hideNotification(view().get());
  app.followVeltrin();
  dismissModalViewControllerAnimated(true);
}

// Cancels the requests first and restores the account afterwards, so no reply can arrive in
// between for the abandoned attempt. Each part is skipped when there is nothing to stop, so it can
// also be called with no attempt running.
void InitialAccountSetupVC::stopAttempt() {
  if (twitterEngine_) twitterEngine_->cancelAccessTokenExchange();
  if (client_) {
    client_->cancel();
    client_.reset();
  }
  if (previous_) {
    SignedInAccount::restore(shared(), *previous_);
    previous_.reset();
  }
}

void InitialAccountSetupVC::fail(const std::string& message) {
  stopAttempt();
  // The working notice is taken down before the error goes up; in the other order this call would
  // remove the error.
  VeltrinHDAppDelegate::hideNotification(view().get());
  if (!message.empty()) showAlert(message);
  if (save_) save_->setEnabled(true);
  // Asked after stopAttempt, so the answer reflects the restored account and not the provisional
  // one.
  if (cancel_) cancel_->setEnabled(!shared().noAccountsSet());
}

// The test of previous_ has to precede stopAttempt, which empties it.
void InitialAccountSetupVC::dismissView() {
  if (usernameValue_) usernameValue_->resignFirstResponder();
  if (passwordValue_) passwordValue_->resignFirstResponder();
  // Closing mid-attempt abandons it: nothing more arrives and the previous account is back.
  if (previous_) VeltrinHDAppDelegate::hideNotification(view().get());
  stopAttempt();
  dismissModalViewControllerAnimated(true);
}

void InitialAccountSetupVC::visitTwitter() {
  // Nothing is opened if the address cannot be parsed. The form itself stays open behind the
  // sign-up page.
  if (auto url = platform::foundation::URL::parse("http://" + ServiceHosts::current().web + "/signup")) {
    platform::ui::Application::shared().openURL(*url);
  }
}

void InitialAccountSetupVC::showAlert(const std::string& text) {
  VeltrinHDAppDelegate::showNotification(text, view().get());
  // A new notice gets its full time: without this, the timer of an earlier one would hide it too
  // soon.
  if (noticeTimer_) noticeTimer_->invalidate();
  // The timer holds the form only weakly, so a pending notice does not keep a closed form alive.
  std::weak_ptr<InitialAccountSetupVC> weak = sharedAs<InitialAccountSetupVC>();
  noticeTimer_ = platform::foundation::Timer::schedule(kNoticeSeconds, false, [weak](platform::foundation::Timer&) {
    if (auto self = weak.lock()) self->dismissAlert();
  });
}

void InitialAccountSetupVC::dismissAlert() {
  noticeTimer_.reset();
  VeltrinHDAppDelegate::hideNotification(view().get());
}

// The form is the alert's delegate but has nothing to do when it is answered.
void InitialAccountSetupVC::showAlert2(const std::string& text) {
  auto alert = std::make_shared<platform::ui::AlertView>(
      "", text, std::weak_ptr<platform::ui::AlertViewDelegate>(sharedAs<InitialAccountSetupVC>()), "OK",
      std::vector<std::string>{});
  alert->show();
}

// Records the orientation with the delegate, 0 for portrait and 1 for landscape, and moves the
// container to suit. An orientation that is neither changes nothing.
void InitialAccountSetupVC::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  using platform::ui::Device;
  if (Device::isPortrait(orientation)) {
    VeltrinHDAppDelegate::setcurrentOrientation(0);
    if (container_) container_->setFrame(Rect{0, 100, 768, 357});
  } else if (Device::isLandscape(orientation)) {
    VeltrinHDAppDelegate::setcurrentOrientation(1);
    // Centres the container across 1024 points: (1024 - 768) / 2 = 128. It also moves up from 100
    // to 20, as there is less height.
    if (container_) container_->setFrame(Rect{128, 20, 768, 357});
  }
}

void InitialAccountSetupVC::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  // Uses getDelegate directly and tests it, unlike shared(), because a warning may arrive when
  // there is no delegate.
  if (auto* app = VeltrinHDAppDelegate::getDelegate()) app->didReceiveMemoryWarning();
}

// Drops the references to controls of the unloaded page. Methods that can run without a page
// therefore test these outlets before using them.
void InitialAccountSetupVC::viewDidUnload() {
  cancel_.reset();
  save_.reset();
  usernameValue_.reset();
  passwordValue_.reset();
  container_.reset();
}

}  // namespace veltrin
