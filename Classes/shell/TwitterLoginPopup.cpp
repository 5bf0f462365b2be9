#include "TwitterLoginPopup.h"

#include "Classes/api/OAURLEncoding.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::foundation::RunLoop;

TwitterLoginPopup::TwitterLoginPopup(std::shared_ptr<OAuth> oAuth) : oAuth_(std::move(oAuth)) {}

TwitterLoginPopup::~TwitterLoginPopup() {
  if (oAuth_) oAuth_->setDelegate({});
  if (client_) client_->cancel();
  if (retry_) RunLoop::main().cancel(*retry_);
}

void TwitterLoginPopup::viewDidLoad() {
  setTitle("Sign In");
  auto cancelButton = platform::ui::BarButtonItem::withTitle("Cancel", platform::ui::BarButtonItem::Style::Plain);
  std::weak_ptr<TwitterLoginPopup> weak = sharedAs<TwitterLoginPopup>();
  cancelButton->setAction(weak, [weak](platform::ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->cancel();
  });
  navigationItem()->setLeftBarButtonItem(cancelButton);
  queue_ = std::make_shared<platform::foundation::OperationQueue>();
  oAuth_->setDelegate(sharedAs<TwitterLoginPopup>());
  webView_ = std::make_shared<platform::ui::WebView>(view()->bounds());
  webView_->setDelegate(sharedAs<TwitterLoginPopup>());
  view()->addSubview(webView_);
  requestTokenWithCallbackUrl(oAuthCallbackUrl_);
}

void TwitterLoginPopup::viewWillDisappear(bool) {
  stopWork();
  restorePreviousAccount();
}

void TwitterLoginPopup::stopWork() {
  closed_ = true;
  pendingRequestToken_.clear();
  oAuth_->setDelegate({});
  oAuth_->cancelExchange();
  if (client_) {
    client_->cancel();
    client_.reset();
  }
  if (retry_) {
    RunLoop::main().cancel(*retry_);
    retry_.reset();
  }
  if (isViewLoaded()) VeltrinHDAppDelegate::hideNotification(view().get());
}

void TwitterLoginPopup::cancel() {
  stopWork();
  restorePreviousAccount();
  if (auto owner = delegate_.lock()) owner->twitterLoginPopupDidCancel(*this);
}

std::string TwitterLoginPopup::authorizationURL(const std::string& requestToken) const {
  return "https://" + oAuth_->endpoints().apiSecureHost + "/oauth/authorize?force_login=true&screen_name=" +
         URLEncodedString(targetUserName_) + "&oauth_token=" + URLEncodedString(requestToken);
}

std::string TwitterLoginPopup::tokenText(const std::string& token, const std::string& secret, const std::string& verifier) {
  return "oauth_token=" + token + "&oauth_token_secret=" + secret + "&oauth_verifier=" + verifier;
}

void TwitterLoginPopup::requestTokenWithCallbackUrl(const std::string& url) {
  pendingRequestToken_.clear();
  if (auto ui = uiDelegate_.lock()) ui->tokenRequestDidStart(*this);
  queue_->addOperation([client = oAuth_, url] { client->synchronousRequestTwitterTokenWithCallbackUrl(url); });
}

void TwitterLoginPopup::onMain(void (TwitterLoginPopup::*step)()) {
  std::weak_ptr<TwitterLoginPopup> weak = sharedAs<TwitterLoginPopup>();
  RunLoop::main().post([weak, step] {
    auto self = weak.lock();
    if (self && !self->closed_) ((*self).*step)();
  });
}

void TwitterLoginPopup::requestTwitterTokenDidSucceed(OAuth&) { onMain(&TwitterLoginPopup::requestTokenReady); }
void TwitterLoginPopup::requestTwitterTokenDidFail(OAuth&) { onMain(&TwitterLoginPopup::requestTokenFailed); }
void TwitterLoginPopup::authorizeTwitterTokenDidSucceed(OAuth&) { onMain(&TwitterLoginPopup::accessTokenReady); }
void TwitterLoginPopup::authorizeTwitterTokenDidFail(OAuth&) { onMain(&TwitterLoginPopup::accessTokenFailed); }

void TwitterLoginPopup::requestTokenReady() {
  pendingRequestToken_ = oAuth_->oauth_token();
  if (auto url = platform::foundation::URL::parse(authorizationURL(pendingRequestToken_))) {
    webView_->loadRequest(platform::net::URLRequest(*url));
  }
  if (auto ui = uiDelegate_.lock()) ui->tokenRequestDidSucceed(*this);
}

void TwitterLoginPopup::requestTokenFailed() {
  if (auto ui = uiDelegate_.lock()) ui->tokenRequestDidFail(*this);
  failWith(kRequestTokenFailed);
}

void TwitterLoginPopup::authorizeOAuthVerifier(const std::string& token, const std::string& verifier) {
  if (closed_ || pendingRequestToken_.empty() || token != pendingRequestToken_) return;
  pendingRequestToken_.clear();  // a token is good for one callback
  if (auto ui = uiDelegate_.lock()) ui->authorizationRequestDidStart(*this);
  VeltrinHDAppDelegate::showNotification(kAuthorizingNotice, view().get());
  oauthVerifier_ = verifier;
  queue_->addOperation([client = oAuth_, verifier] { client->synchronousAuthorizeTwitterTokenWithVerifier(verifier); });
}

void TwitterLoginPopup::accessTokenReady() {
  auto* shared = VeltrinHDAppDelegate::getDelegate();
  currentUserName_ = oAuth_->screen_name();
  currentTokenString_ = tokenText(oAuth_->oauth_token(), oAuth_->oauth_token_secret(), oauthVerifier_);
  if (!previous_) {
    previous_ = PreviousAccount{shared->activeUser(), shared->activeUsername(), shared->activePassword(),
                                shared->myMentionString(), shared->savedAccount()};
  }
  // Active only so the profile read is signed with the new account's token.
  shared->setActiveUser(std::make_shared<UserAccount>(
      platform::foundation::Value(), DecodedText(currentUserName_), DecodedText("test"), DecodedText(""),
      DecodedText(""), DecodedText(""), platform::graphics::Image(), DecodedText(), 1, DecodedText(currentTokenString_),
      DecodedText(), 0, 0, 0, 0, DecodedText(""), 0));
  fetchUserInfo(currentUserName_);
}

void TwitterLoginPopup::accessTokenFailed() {
  if (auto ui = uiDelegate_.lock()) ui->authorizationRequestDidFail(*this);
  failWith(kAccessTokenFailed);
}

void TwitterLoginPopup::fetchUserInfo(const std::string& screenName) {
  if (client_ || screenName.empty()) return;
  client_ = TwitterClient::create(sharedAs<TwitterLoginPopup>(), &TwitterLoginPopup::userInfoFetched);
  client_->getUser(screenName);
}

void TwitterLoginPopup::userInfoFetched(TwitterClient& request, TwitterClient::Result reply) {
  client_.reset();
  if (closed_) return;
  if (request.hasError() || !reply || !reply->asDictionary()) {
    if (auto ui = uiDelegate_.lock()) ui->authorizationRequestDidFail(*this);
    failWith(kProfileFailed);
    return;
  }
  auto* shared = VeltrinHDAppDelegate::getDelegate();
  DBHandlerUpdate* store = shared->dbHandler();
  store->saveAccount(*reply, " ", 0);
  shared->setNoAccountsSet(false);
  store->updateAccountTokenInfo(currentTokenString_, currentUserName_);
  store->updateOauthStatus(currentUserName_);

  auto& accounts = shared->accountsInfo();
  if (!accounts.empty()) {
    const auto& account = accounts.back();
    shared->setActiveUser(account);
    shared->setSavedAccount(static_cast<int>(accounts.size()) - 1);
    shared->setActiveUsername(account->username().text());
    shared->setActivePassword(account->password().text());
    shared->setMyMentionString("@" + account->username().text());
  }
  previous_.reset();
  shared->userLists().clear();
  auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
  defaults.setInteger(-1, "next_cursor_" + currentUserName_);
  defaults.synchronize();
  if (shared->recentDataBelongsTo() != currentUserName_ || !shared->accountLoaded()) {
    shared->setActiveUserLists({});
    shared->statuses().clear();
    shared->DMsReadOrNot().clear();
    shared->mentions().clear();
    shared->activeAccountDMs().clear();
    shared->activeAccountDMsSent().clear();
    shared->userLists().clear();
    shared->favorites().clear();
    shared->setRecentDataBelongsTo(currentUserName_);
    shared->setAccountLoaded(true);
    shared->resetAccounts();
  }
  auto self = sharedAs<TwitterLoginPopup>();  // the owner lets go of the sheet when told
  if (auto ui = uiDelegate_.lock()) {
    ui->reloadTable();
    ui->setNeedsReloading();
    ui->authorizationRequestDidSucceed(*this);
  }
  if (auto owner = delegate_.lock()) owner->twitterLoginPopupDidAuthorize(*this);
  VeltrinHDAppDelegate::hideNotification(view().get());
}

void TwitterLoginPopup::restorePreviousAccount() {
  if (!previous_) return;
  auto* shared = VeltrinHDAppDelegate::getDelegate();
  if (shared) {
    shared->setActiveUser(previous_->activeUser);
    shared->setActiveUsername(previous_->activeUsername);
    shared->setActivePassword(previous_->activePassword);
    shared->setMyMentionString(previous_->myMentionString);
    shared->setSavedAccount(previous_->savedAccount);
  }
  previous_.reset();
}

void TwitterLoginPopup::failWith(const std::string& reason) {
  restorePreviousAccount();
  VeltrinHDAppDelegate::hideNotification(view().get());
  VeltrinHDAppDelegate::showNotification(reason, view().get());
  if (auto cancelButton = navigationItem()->leftBarButtonItem()) cancelButton->setEnabled(true);
  std::weak_ptr<TwitterLoginPopup> weak = sharedAs<TwitterLoginPopup>();
  if (retry_) RunLoop::main().cancel(*retry_);
  retry_ = RunLoop::main().performAfter(kFailureNoticeSeconds, [weak] {
    auto self = weak.lock();
    if (!self || self->closed_) return;
    self->retry_.reset();
    VeltrinHDAppDelegate::hideNotification(self->view().get());
    self->requestTokenWithCallbackUrl(self->oAuthCallbackUrl_);
  });
}

void TwitterLoginPopup::webViewDidStartLoad(platform::ui::WebView&) { platform::net::NetworkActivity::begin(); }
void TwitterLoginPopup::webViewDidFinishLoad(platform::ui::WebView&) { platform::net::NetworkActivity::end(); }

}  // namespace veltrin
