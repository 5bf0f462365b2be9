#pragma once
// A modal form that signs an account in with its screen name and password: the xAuth exchange trades
// them for a token, the profile read signed with that token completes the account, which is then stored
// and made active. Until the profile is stored the attempt changes nothing for good: a failure, a refusal
// or closing the form gives the previous account back.
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "Classes/api/XAuthTwitterEngineDelegate.h"
#include "Classes/shell/SignedInAccount.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class AccountsViewController;
class VeltrinHDAppDelegate;

class InitialAccountSetupVC : public platform::ui::ViewController,
                              public platform::ui::TextFieldDelegate,
                              public platform::ui::AlertViewDelegate,
                              public XAuthTwitterEngineDelegate {
 public:
  static constexpr const char* kInterfaceFile = "InitialAccountSetupVC";
  static constexpr const char* kNamePattern = "^[0-9A-Za-z_@]+$";
  static constexpr const char* kNameRefused = "Please use your Twitter username, not your email address.";
  static constexpr const char* kWorkingNotice = "Authenticating";
  static constexpr double kNoticeSeconds = 3.0;

  InitialAccountSetupVC();
  ~InitialAccountSetupVC() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  void verifyAccount();
  void saveSettings();
  void xAuthAccessTokenRequestButtonTouchUpInside();
  void storeCachedTwitterXAuthAccessTokenString(const std::string& tokenString, const std::string& username) override;
  std::optional<std::string> cachedTwitterXAuthAccessTokenStringForUsername(const std::string&) override {
    return std::nullopt;
  }
  void twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>& error) override;
  void twitterXAuthConnectionDidFailWithErrorString(const std::string& message) override;
  void fetchUserInfo(const std::optional<std::string>& screenName);
  void userInfoFetched(TwitterClient& request, TwitterClient::Result reply);
  void dismissView();
  void visitTwitter();
  void showAlert(const std::string& text);
  void dismissAlert();
  void dismissError() { dismissAlert(); }
  void showAlert2(const std::string& text);
  static std::string urlEncodeValue(const std::string& text) { return XAuthTwitterEngine::urlEncodeValue(text); }

  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didReceiveMemoryWarning() override;
  void viewDidUnload() override;

  // Outlets and parties, as the interface file or the presenting screen connects them.
  void setOutlets(std::shared_ptr<platform::ui::TextField> username, std::shared_ptr<platform::ui::TextField> password,
                  std::shared_ptr<platform::ui::Button> save, std::shared_ptr<platform::ui::Button> cancel,
                  std::shared_ptr<platform::ui::View> container, std::shared_ptr<platform::ui::ImageView> background);
  void setDelegate(std::weak_ptr<AccountsViewController> delegate) { delegate_ = std::move(delegate); }
  void setDelegate2(std::weak_ptr<VeltrinHDAppDelegate> delegate) { delegate2_ = std::move(delegate); }

  const std::shared_ptr<platform::ui::TextField>& usernameValue() const { return usernameValue_; }
  const std::shared_ptr<platform::ui::TextField>& passwordValue() const { return passwordValue_; }
  const std::shared_ptr<platform::ui::Button>& save() const { return save_; }
  const std::shared_ptr<platform::ui::Button>& cancel() const { return cancel_; }
  const std::shared_ptr<platform::ui::View>& container() const { return container_; }
  const std::shared_ptr<XAuthTwitterEngine>& twitterEngine() const { return twitterEngine_; }
  const std::string& currentUserName() const { return currentUserName_; }
  const std::string& currentTokenString() const { return currentTokenString_; }
  bool isAttemptRunning() const { return previous_.has_value(); }

 private:
  // Back to editing after a failure; `message` is shown for a while when not empty.
  void fail(const std::string& message);
  void stopAttempt();

  std::shared_ptr<platform::ui::TextField> usernameValue_;
  std::shared_ptr<platform::ui::TextField> passwordValue_;
  std::shared_ptr<platform::ui::Button> save_;
  std::shared_ptr<platform::ui::Button> cancel_;
  std::weak_ptr<AccountsViewController> delegate_;
  std::weak_ptr<VeltrinHDAppDelegate> delegate2_;
  std::shared_ptr<TwitterClient> client_;
  std::shared_ptr<XAuthTwitterEngine> twitterEngine_;
  std::string currentUserName_;
  std::string currentTokenString_;
  std::shared_ptr<platform::ui::View> container_;
  std::shared_ptr<platform::ui::ImageView> background_;
  std::shared_ptr<platform::foundation::Timer> noticeTimer_;
  // Set while an attempt runs: what to give back if it does not succeed.
  std::optional<SignedInAccount::Previous> previous_;
};

}  // namespace veltrin
