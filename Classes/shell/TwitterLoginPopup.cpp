/*
 * Runs the sign-in as a chain in which each step starts from the result before it: viewDidLoad
 * asks for a request token, requestTokenReady loads its page, authorizeOAuthVerifier trades the
 * verifier for an access token, accessTokenReady starts the profile read and userInfoFetched
 * stores the account. Failed steps meet in failWith, which schedules the restart. stopWork sets
 * closed_ for good, and results that arrive later check it before they go on. previous_ is filled
 * only while a provisional account stands in for the active one, so restorePreviousAccount does
 * nothing at other times.
 */
#include "TwitterLoginPopup.h"

#include "Classes/api/OAURLEncoding.h"
#include "Classes/links/LinkAddress.h"
#include "Classes/links/LinkOpener.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::foundation::RunLoop;

TwitterLoginPopup::TwitterLoginPopup(std::shared_ptr<OAuth> oAuth, std::string interfaceFileName,
                                     OAuthExchange::Maker makeExchange)
    : ViewController(std::move(interfaceFileName)), oAuth_(std::move(oAuth)), makeExchange_(std::move(makeExchange)) {}

// Outlets may be null: viewDidLoad then makes its own web view and the layout methods return
// early. Set them before viewDidLoad, which gives its delegate to the web view it finds at that
// moment.
void TwitterLoginPopup::setOutlets(Outlets outlets) {
  scrollView_ = std::move(outlets.scrollView);
  contentView_ = std::move(outlets.contentView);
  webView_ = std::move(outlets.webView);
  signInButton_ = std::move(outlets.signInButton);
  signInBullet2_ = std::move(outlets.signInBullet2);
}

TwitterLoginPopup::~TwitterLoginPopup() {
  // The exchange is stopped as the sheet leaves the screen (stopWork) or as the program ends (its terminate
  // path breaks off every exchange under way), not here: one a sheet let go otherwise runs out on its own
  // queue's released worker, its result reaching no sheet.
  if (client_) client_->cancel();
  // The waiting restart holds only a weak reference, so this spares the run loop a task with
  // nothing left to do.
  if (retry_) RunLoop::main().cancel(*retry_);
  endPageActivity();
  stopObservingKeyboard();
}

void TwitterLoginPopup::viewDidLoad() {
  setTitle("Sign In");
  auto cancelButton = platform::ui::BarButtonItem::withTitle("Cancel", platform::ui::BarButtonItem::Style::Plain);
  // The button's and the observers' closures hold the sheet weakly; a strong reference would keep
  // it alive for as long as they are kept.
  std::weak_ptr<TwitterLoginPopup> weak = sharedAs<TwitterLoginPopup>();
  cancelButton->setAction(weak, [weak](platform::ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->cancel();
  });
  navigationItem()->setLeftBarButtonItem(cancelButton);
  setCancelItem(cancelButton);
  queue_ = std::make_shared<platform::foundation::OperationQueue>();
  // The relay has to be the client's delegate before the first exchange starts at the end of this
  // method, or that exchange's result would have nowhere to go.
  results_ = std::make_shared<OAuthResultsOnMain>(sharedAs<TwitterLoginPopup>(), oAuth_);
  oAuth_->setDelegate(results_);
  if (auto* navigation = navigationController()) navigation->setDelegate(sharedAs<TwitterLoginPopup>());
  if (!webView_) {
    webView_ = std::make_shared<platform::ui::WebView>(view()->bounds());
    view()->addSubview(webView_);
  }
  // The service's sign-in page runs apart from the program's own pages.
  webView_->setShowsOutsidePages(true);
  webView_->setDelegate(sharedAs<TwitterLoginPopup>());
  auto& center = platform::foundation::NotificationCenter::defaultCenter();
  using platform::foundation::Notification;
  keyboardObservers_.push_back(center.addObserver(platform::ui::Keyboard::kWillShowNotification, nullptr,
                                                  [weak](const Notification& note) {
                                                    if (auto self = weak.lock()) self->keyboardWillShow(note);
                                                  }));
  keyboardObservers_.push_back(center.addObserver(platform::ui::Keyboard::kWillHideNotification, nullptr,
                                                  [weak](const Notification& note) {
                                                    if (auto self = weak.lock()) self->keyboardWillHide(note);
                                                  }));
  // Comes last because a result may follow at once, and it needs the relay and the web view set up
  // above.
  requestTokenWithCallbackUrl(oAuthCallbackUrl_);
}

// After a completed sign-in previous_ is empty and the new account stays active; after an
// unfinished one the account from before comes back.
void TwitterLoginPopup::viewWillDisappear(bool) {
  stopWork();
  restorePreviousAccount();
}

// Can run twice, from cancel() and again as the sheet disappears, so each part first checks that
// there is something to stop or does no harm when repeated.
void TwitterLoginPopup::stopWork() {
  closed_ = true;
  endPageActivity();
  pendingRequestToken_.clear();
  // The client is shared: once a later sheet has put its own relay there, clearing the delegate
  // would cut that sheet off from its results.
  if (holdsClient()) oAuth_->setDelegate({});
  if (exchange_) {
    exchange_->cancel();
    exchange_.reset();
  }
  if (queue_) queue_->cancelAllOperations();
  if (client_) {
    client_->cancel();
    client_.reset();
  }
  if (retry_) {
    RunLoop::main().cancel(*retry_);
    retry_.reset();
  }
  // view() builds a view that is not loaded yet, so a sheet that never showed is asked first.
  if (isViewLoaded()) VeltrinHDAppDelegate::hideNotification(view().get());
}

// Compares the relay objects themselves. Before viewDidLoad results_ is null, so the answer is
// false even when the client has no delegate either.
bool TwitterLoginPopup::holdsClient() const { return oAuth_ && results_ && oAuth_->delegate() == results_; }

void TwitterLoginPopup::viewDidUnload() {
  if (auto* navigation = navigationController()) navigation->setDelegate({});
  stopObservingKeyboard();
  // An exchange started after this gets a new queue from startExchange.
  queue_.reset();
}

// Called from cancel, the unload and the destructor; emptying the list makes the later calls do
// nothing.
void TwitterLoginPopup::stopObservingKeyboard() {
  auto& center = platform::foundation::NotificationCenter::defaultCenter();
  for (auto token : keyboardObservers_) center.removeObserver(token);
  keyboardObservers_.clear();
}

void TwitterLoginPopup::willRotateToInterfaceOrientation(int orientation, double duration) {
  fixSignInButtonPositionWithOrientation(orientation, duration);
}

void TwitterLoginPopup::fixSignInButtonPositionWithOrientation(int, double duration) {
  if (!signInButton_) return;
  platform::ui::View::beginAnimations("RepositionSignInButton");
  platform::ui::View::setAnimationDuration(duration);
  signInButton_->setFrame(signInButton_->frame());
  platform::ui::View::commitAnimations();
}

// Makes the content end one margin below the button: a button whose lower edge is at 420 gives a
// content height of 436.
void TwitterLoginPopup::didRotateFromInterfaceOrientation(int) {
  if (!scrollView_ || !signInButton_) return;
  scrollView_->setContentSize(
      {scrollView_->frame().size.width, signInButton_->frame().maxY() + kSignInButtonMargin});
}

// Upright, a frame of 768 by 264 gives 264. In any other orientation the frame is read as lying on
// its side, so one of 352 by 1024 gives 352.
double TwitterLoginPopup::keyboardHeightFromNotification(const platform::foundation::Notification& notification) {
  platform::ui::Rect end = platform::ui::Keyboard::frameEnd(notification.userInfo);
  return platform::ui::Device::isPortrait(platform::ui::Device::current().orientation()) ? end.size.height
                                                                                          : end.size.width;
}

void TwitterLoginPopup::resizeForKeyboard(double height, double duration) {
  if (!scrollView_) return;
  platform::ui::View::beginAnimations("ResizeForKeyboard");
  platform::ui::View::setAnimationDuration(duration);
  platform::ui::Rect frame = scrollView_->frame();
  scrollView_->setFrame({frame.origin.x, frame.origin.y, frame.size.width, height});
  platform::ui::View::commitAnimations();
}

// Works from the full view height and not from the scroll view's present one, so repeated notices
// do not shrink it further: 960 less a keyboard of 264 gives 696 each time.
void TwitterLoginPopup::keyboardWillShow(const platform::foundation::Notification& notification) {
  resizeForKeyboard(view()->frame().size.height - keyboardHeightFromNotification(notification),
                    platform::ui::Keyboard::animationDuration(notification.userInfo));
}

void TwitterLoginPopup::keyboardWillHide(const platform::foundation::Notification& notification) {
  resizeForKeyboard(view()->frame().size.height, platform::ui::Keyboard::animationDuration(notification.userInfo));
}

// The owner hears of it last, since it dismisses the sheet in answer; by then the work has stopped
// and the earlier account is active again.
void TwitterLoginPopup::cancel() {
  stopObservingKeyboard();
  stopWork();
  restorePreviousAccount();
  if (auto owner = delegate_.lock()) owner->twitterLoginPopupDidCancel(*this);
}

// Name and token are escaped so that a character such as & inside them cannot begin another
// parameter.
std::string TwitterLoginPopup::authorizationURL(const std::string& requestToken) const {
  return "https://" + oAuth_->endpoints().apiSecureHost + "/oauth/authorize?force_login=true&screen_name=" +
         URLEncodedString(targetUserName_) + "&oauth_token=" + URLEncodedString(requestToken);
}

// Token "a", secret "b" and verifier "c" give
// "oauth_token=a&oauth_token_secret=b&oauth_verifier=c".
std::string TwitterLoginPopup::tokenText(const std::string& token, const std::string& secret, const std::string& verifier) {
  return "oauth_token=" + token + "&oauth_token_secret=" + secret + "&oauth_verifier=" + verifier;
}

void TwitterLoginPopup::requestTokenWithCallbackUrl(const std::string& url) {
  // From here until the new token arrives, a callback from an older page finds no token to match
  // and is ignored.
  pendingRequestToken_.clear();
  if (auto ui = uiDelegate_.lock()) ui->tokenRequestDidStart(*this);
  // The address is captured by value because the step runs later, on the queue, when the caller's
  // string may be gone.
  startExchange([url](OAuth& client, OAuthExchange& exchange) {
    client.synchronousRequestTwitterTokenWithCallbackUrl(url, exchange);
  });
}

// The earlier exchange is told to stop before its switch is replaced. As each exchange has its own
// switch, a late cancel of one cannot stop the next. The step is handed the client and the switch,
// never the sheet.
void TwitterLoginPopup::startExchange(std::function<void(OAuth&, OAuthExchange&)> exchange) {
  if (exchange_) exchange_->cancel();
  exchange_ = makeExchange_ ? makeExchange_() : std::make_shared<OAuthExchange>();
  if (!queue_) queue_ = std::make_shared<platform::foundation::OperationQueue>();
  // The operation owns what it uses: the client and the switch stay while it runs, whenever the sheet goes.
  queue_->addOperation([client = oAuth_, stop = exchange_, exchange = std::move(exchange)] { exchange(*client, *stop); });
}

void TwitterLoginPopup::unlessClosed(void (TwitterLoginPopup::*step)()) {
  if (!closed_) (this->*step)();
}

void TwitterLoginPopup::requestTwitterTokenDidSucceed(OAuth&) { unlessClosed(&TwitterLoginPopup::requestTokenReady); }
void TwitterLoginPopup::requestTwitterTokenDidFail(OAuth&) { unlessClosed(&TwitterLoginPopup::requestTokenFailed); }
void TwitterLoginPopup::authorizeTwitterTokenDidSucceed(OAuth&) { unlessClosed(&TwitterLoginPopup::accessTokenReady); }
void TwitterLoginPopup::authorizeTwitterTokenDidFail(OAuth&) { unlessClosed(&TwitterLoginPopup::accessTokenFailed); }

void TwitterLoginPopup::requestTokenReady() {
  // Kept before the page loads, because authorizeOAuthVerifier compares the callback's token with
  // it.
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
  // With a page opened for "abc", a callback for "xyz" is refused, the first for "abc" goes
  // through, and a second for "abc" finds the pending token empty.
  if (closed_ || pendingRequestToken_.empty() || token != pendingRequestToken_) return;
  pendingRequestToken_.clear();  // a token is good for one callback
  if (auto ui = uiDelegate_.lock()) ui->authorizationRequestDidStart(*this);
  VeltrinHDAppDelegate::showNotification(kAuthorizingNotice, view().get());
  // Kept for accessTokenReady, which writes it into the stored token text.
  oauthVerifier_ = verifier;
  startExchange([verifier](OAuth& client, OAuthExchange& exchange) {
    client.synchronousAuthorizeTwitterTokenWithVerifier(verifier, exchange);
  });
}

void TwitterLoginPopup::accessTokenReady() {
  auto* shared = VeltrinHDAppDelegate::getDelegate();
  currentUserName_ = oAuth_->screen_name();
  currentTokenString_ = tokenText(oAuth_->oauth_token(), oAuth_->oauth_token_secret(), oauthVerifier_);
  // Must come before setActiveUser, or the provisional account would be remembered as the one to
  // return to. An account already remembered is not overwritten.
  if (!previous_) previous_ = SignedInAccount::remember(*shared);
  // Active only so the profile read is signed with the new account's token.
  shared->setActiveUser(SignedInAccount::provisional(currentUserName_, currentTokenString_));
  fetchUserInfo(currentUserName_);
}

void TwitterLoginPopup::accessTokenFailed() {
  if (auto ui = uiDelegate_.lock()) ui->authorizationRequestDidFail(*this);
  failWith(kAccessTokenFailed);
}

void TwitterLoginPopup::fetchUserInfo(const std::string& screenName) {
  // client_ doubles as the mark of a read under way, so a second call starts nothing until
  // userInfoFetched or stopWork clears it.
  if (client_ || screenName.empty()) return;
  client_ = TwitterClient::create(sharedAs<TwitterLoginPopup>(), &TwitterLoginPopup::userInfoFetched);
  client_->getUser(screenName);
}

void TwitterLoginPopup::userInfoFetched(TwitterClient& request, TwitterClient::Result reply) {
  // Cleared before anything else: left set, it would make fetchUserInfo refuse the read of the
  // next attempt.
  client_.reset();
  if (closed_) return;
  if (request.hasError() || !reply || !reply->asDictionary()) {
    if (auto ui = uiDelegate_.lock()) ui->authorizationRequestDidFail(*this);
    failWith(kProfileFailed);
    return;
  }
  // From here the new account is to stay; with nothing remembered, the restore that runs as the
  // sheet disappears changes nothing.
  previous_.reset();
  SignedInAccount::store(*VeltrinHDAppDelegate::getDelegate(), *reply, " ", currentTokenString_, currentUserName_);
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
  if (auto* shared = VeltrinHDAppDelegate::getDelegate()) SignedInAccount::restore(*shared, *previous_);
  previous_.reset();
}

void TwitterLoginPopup::failWith(const std::string& reason) {
  restorePreviousAccount();
  // Takes down the authorizing notice, if it is up, before the reason goes over the same view.
  VeltrinHDAppDelegate::hideNotification(view().get());
  VeltrinHDAppDelegate::showNotification(reason, view().get());
  if (auto cancelButton = navigationItem()->leftBarButtonItem()) cancelButton->setEnabled(true);
  std::weak_ptr<TwitterLoginPopup> weak = sharedAs<TwitterLoginPopup>();
  if (retry_) RunLoop::main().cancel(*retry_);
  // The reason stays up for three seconds, then the chain begins again. The task checks closed_
  // itself because the sheet may still exist after it was closed.
  retry_ = RunLoop::main().performAfter(kFailureNoticeSeconds, [weak] {
    auto self = weak.lock();
    if (!self || self->closed_) return;
    // This task has run, so its id is dropped and no later cancel names it.
    self->retry_.reset();
    VeltrinHDAppDelegate::hideNotification(self->view().get());
    self->requestTokenWithCallbackUrl(self->oAuthCallbackUrl_);
  });
}

// True lets the web view load the address. For the rest, LinkOpener is given the address and false
// leaves the present page in place.
bool TwitterLoginPopup::webViewShouldStartLoadWithRequest(platform::ui::WebView&,
                                                          const platform::net::URLRequest& request, int navigationType,
                                                          bool byPerson) {
  const LinkAddress link(request.url().absoluteString(), LinkAddress::WrittenBy::Engine);
  // The engine's own empty page is no address to leave for.
  if (link.opens() == LinkAddress::Opens::Browser || link.scheme() == "about" ||
      link.scheme() == LinkAddress::schemeOf(oAuthCallbackUrl_))
    return true;
  LinkOpener::openOutside(link, navigationType, byPerson);
  return false;
}

// The indicator shows while the sheet's page loads; a failed load leaves it on while the sheet stays, and
// every start is matched by one stop when a load finishes or the sheet goes.
void TwitterLoginPopup::webViewDidStartLoad(platform::ui::WebView&) {
  // Two starts before one finish call begin() once, so the single end() in endPageActivity
  // balances them.
  if (pageActivity_) return;
  pageActivity_ = true;
  platform::net::NetworkActivity::begin();
}

void TwitterLoginPopup::webViewDidFinishLoad(platform::ui::WebView&) { endPageActivity(); }

// Reached from a finished load, stopWork and the destructor; the flag lets only the first of them
// call end().
void TwitterLoginPopup::endPageActivity() {
  if (!pageActivity_) return;
  pageActivity_ = false;
  platform::net::NetworkActivity::end();
}

}  // namespace veltrin
