#pragma once
// The modal sheet that signs one account in through the service's web authorisation page: it runs the two
// token exchanges on its own queue, shows the page, takes the verifier the callback brings, reads the new
// account's profile and stores the account as the active one. Any failure or a cancel brings the previous
// active account back; a failure shows its reason and starts over with a fresh request token.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/shell/OAuth.h"
#include "Classes/shell/OAuthResultsOnMain.h"
#include "Classes/shell/SignedInAccount.h"
#include "Classes/shell/TwitterLoginPopupDelegate.h"
#include "Classes/shell/TwitterLoginUiFeedback.h"
#include "Classes/store/UserAccount.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/WebViewDelegate.h"

namespace veltrin {

class TwitterWebViewController;

class TwitterLoginPopup : public platform::ui::ViewController,
                          public OAuthTwitterCallbacks,
                          public platform::ui::NavigationControllerDelegate,
                          public platform::ui::WebViewDelegate {
 public:
  static constexpr const char* kCallbackURL = "veltrinHD://handleoauth";
  static constexpr const char* kAuthorizingNotice = "Authorizing Account";
  static constexpr double kFailureNoticeSeconds = 3.0;
  static constexpr const char* kRequestTokenFailed = "Could not reach the sign-in page. Trying again…";
  static constexpr const char* kAccessTokenFailed = "The service did not confirm the sign-in. Trying again…";
  static constexpr const char* kProfileFailed = "Could not read the account's profile. Trying again…";

  // The page comes from the interface file `interfaceFileName` when one is named; without one the sheet
  // is its web view alone. `makeExchange` makes each exchange's stop switch (a plain one when empty).
  explicit TwitterLoginPopup(std::shared_ptr<OAuth> oAuth, std::string interfaceFileName = {},
                             OAuthExchange::Maker makeExchange = {});
  ~TwitterLoginPopup() override;

  // What the sheet's interface file builds and connects.
  struct Outlets {
    std::shared_ptr<platform::ui::ScrollView> scrollView;
    std::shared_ptr<platform::ui::View> contentView;
    std::shared_ptr<platform::ui::WebView> webView;
    std::shared_ptr<platform::ui::Button> signInButton;
    std::shared_ptr<platform::ui::ImageView> signInBullet2;
  };
  void setOutlets(Outlets outlets);
  static constexpr double kSignInButtonMargin = 16;

  void setDelegate(std::weak_ptr<TwitterLoginPopupDelegate> delegate) { delegate_ = std::move(delegate); }
  void setUiDelegate(std::weak_ptr<TwitterLoginUiFeedback> uiDelegate) { uiDelegate_ = std::move(uiDelegate); }
  const std::shared_ptr<OAuth>& oAuth() const { return oAuth_; }
  void setOAuthCallbackUrl(std::string url) { oAuthCallbackUrl_ = std::move(url); }
  const std::string& oAuthCallbackUrl() const { return oAuthCallbackUrl_; }
  void setTargetUserName(std::string name) { targetUserName_ = std::move(name); }
  const std::string& targetUserName() const { return targetUserName_; }
  const std::string& currentUserName() const { return currentUserName_; }
  const std::string& currentTokenString() const { return currentTokenString_; }
  const std::string& oauthVerifier() const { return oauthVerifier_; }
  int flowType() const { return flowType_; }
  void setFlowType(int type) { flowType_ = type; }

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillDisappear(bool animated) override;

  // The sheet turns with the device, every way.
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  // Keeps the sign-in button where it is through the turn.
  void fixSignInButtonPositionWithOrientation(int orientation, double duration);

  // The keyboard's height on screen from a keyboard notification.
  static double keyboardHeightFromNotification(const platform::foundation::Notification& notification);
  // The page's scroll view gives room to the keyboard, so the page's fields stay in view.
  void keyboardWillShow(const platform::foundation::Notification& notification);
  void keyboardWillHide(const platform::foundation::Notification& notification);

  // The Cancel button.
  void cancel();
  // A callback's token and verifier; counts only for the request token the page was opened with, once.
  void authorizeOAuthVerifier(const std::string& token, const std::string& verifier);
  void requestTokenWithCallbackUrl(const std::string& url);
  void fetchUserInfo(const std::string& screenName);
  void userInfoFetched(TwitterClient& request, TwitterClient::Result reply);

  // Results of the exchanges, on the main thread: the client tells a relay on the exchange's thread, which
  // reaches the sheet there only through a weak reference, so the sheet always ends on the main thread.
  void requestTwitterTokenDidSucceed(OAuth& client) override;
  void requestTwitterTokenDidFail(OAuth& client) override;
  void authorizeTwitterTokenDidSucceed(OAuth& client) override;
  void authorizeTwitterTokenDidFail(OAuth& client) override;

  // The service's pages show uninspected, and the sign-in's callback reaches the program's URL handling;
  // any other address leaves the page as a link does anywhere: for a person's click, by the links rule.
  bool webViewShouldStartLoadWithRequest(platform::ui::WebView& page, const platform::net::URLRequest& request,
                                         int navigationType, bool byPerson) override;
  void webViewDidStartLoad(platform::ui::WebView&) override;
  void webViewDidFinishLoad(platform::ui::WebView&) override;
  // Turns off the indicator the sheet's page loads turned on (none when it is off).
  void endPageActivity();
  bool showsPageActivity() const { return pageActivity_; }

  const std::shared_ptr<platform::ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::ui::Button>& signInButton() const { return signInButton_; }
  const std::shared_ptr<platform::ui::ImageView>& signInBullet2() const { return signInBullet2_; }
  const std::shared_ptr<TwitterWebViewController>& webViewController() const { return webViewController_; }
  // The request token the open page belongs to; empty when no page waits for a callback.
  const std::string& pendingRequestToken() const { return pendingRequestToken_; }
  // The authorisation page for a request token.
  std::string authorizationURL(const std::string& requestToken) const;
  // The token text stored with an account.
  static std::string tokenText(const std::string& token, const std::string& secret, const std::string& verifier);

 private:
  // Runs a result's step unless the sheet was closed meanwhile.
  void unlessClosed(void (TwitterLoginPopup::*step)());
  void requestTokenReady();
  void requestTokenFailed();
  void accessTokenReady();
  void accessTokenFailed();
  // Brings the previous account back, shows the reason and asks for a fresh request token afterwards.
  void failWith(const std::string& reason);
  void restorePreviousAccount();
  void stopWork();
  // Runs `exchange` on the sheet's queue under a stop switch of its own, which replaces the last one.
  void startExchange(std::function<void(OAuth&, OAuthExchange&)> exchange);
  // Whether the shared sign-in client still reports to this sheet (a later sheet may have taken it).
  bool holdsClient() const;
  void stopObservingKeyboard();
  void resizeForKeyboard(double height, double duration);

  std::weak_ptr<TwitterLoginPopupDelegate> delegate_;
  std::weak_ptr<TwitterLoginUiFeedback> uiDelegate_;
  int flowType_ = 0;
  std::shared_ptr<platform::foundation::OperationQueue> queue_;
  std::shared_ptr<OAuth> oAuth_;
  OAuthExchange::Maker makeExchange_;
  // What the client reports to while this sheet holds it.
  std::shared_ptr<OAuthResultsOnMain> results_;
  // The stop switch of the exchange queued or under way; shared with its operation, which may outlive the sheet.
  std::shared_ptr<OAuthExchange> exchange_;
  std::shared_ptr<platform::ui::WebView> webView_;
  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::Button> signInButton_;
  std::shared_ptr<platform::ui::ImageView> signInBullet2_;
  std::shared_ptr<TwitterWebViewController> webViewController_;
  std::vector<platform::foundation::NotificationCenter::Token> keyboardObservers_;
  std::string oAuthCallbackUrl_ = kCallbackURL;
  std::shared_ptr<TwitterClient> client_;
  std::string currentUserName_;
  std::string currentTokenString_;
  std::string oauthVerifier_;
  std::string targetUserName_;
  std::string pendingRequestToken_;
  // The shared state a sign-in attempt replaces while it runs.
  std::optional<SignedInAccount::Previous> previous_;
  std::optional<platform::foundation::RunLoop::TaskId> retry_;
  bool closed_ = false;
  bool pageActivity_ = false;
};

}  // namespace veltrin
