#pragma once
// The program's own web browser: a full-screen modal screen with a web view, a one-line title showing
// the address being loaded and a toolbar with close, back, forward, reload/stop (slot 6) and action
// items. Before the web view follows an address of the map site, the store, mail or the phone it asks
// whether to leave the program. Its sheet hands the page to the system browser, mails the link, tweets
// it, or saves it to a read-later or the link-saving service.
//
// Openers: std::make_shared<WebViewController>(), setUrl, then present it modally (animated, full screen).
#include <memory>
#include <optional>
#include <string>

#include "ReadLaterClientDelegate.h"
#include "ReadLaterSaving.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace platform::ui {
class ActionSheet;
class BarButtonItem;
class Label;
class Toolbar;
class WebView;
}  // namespace platform::ui

namespace veltrin {

class WebViewController : public platform::ui::ViewController,
                          public platform::ui::ActionSheetDelegate,
                          public platform::ui::AlertViewDelegate,
                          public platform::ui::NavigationControllerDelegate,
                          public platform::ui::MailComposeViewControllerDelegate,
                          public platform::ui::WebViewDelegate,
                          public ReadLaterClientDelegate {
 public:
  static constexpr const char* kInterfaceFile = "WebViewController";
  static constexpr int kReloadSlot = 6;
  static constexpr double kNoticeSeconds = 1.0;

  struct OutsideLink {
    // A row is matched by the address's own scheme being `text`, or by `text` standing anywhere in it.
    enum class Match { Scheme, Anywhere };
    const char* text;
    const char* name;
    Match match;
  };
  // Searched in order; the first row that matches wins.
  static const OutsideLink kOutsideLinkTable[3];
  static bool matchesOutsideLink(const OutsideLink& row, const std::string& address);

  explicit WebViewController(std::string interfaceFile = kInterfaceFile);
  // The second initialiser: `currentURL` from the text, `url` left unset.
  static std::shared_ptr<WebViewController> createWithURLString(const std::string& text);
  ~WebViewController() override;

  void setUrl(const std::string& url) { url_ = url; }
  const std::optional<std::string>& url() const { return url_; }
  const std::optional<platform::foundation::URL>& currentURL() const { return currentURL_; }
  void setCurrentURL(std::optional<platform::foundation::URL> url) { currentURL_ = std::move(url); }
  const std::optional<platform::foundation::URL>& openingURL() const { return openingURL_; }
  bool notloaded() const { return notloaded_; }
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }
  void setActionSheet(std::shared_ptr<platform::ui::ActionSheet> sheet) { actionSheet_ = std::move(sheet); }
  bool isSavingToInstaPaper() const { return instaClient_.client != nullptr; }
  bool isSavingToReadItLater() const { return RLclient_.client != nullptr; }

  // Outlets, connected by the interface file.
  std::shared_ptr<platform::ui::WebView> webView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Toolbar> toolbar;
  std::shared_ptr<platform::ui::BarButtonItem> backButton;
  std::shared_ptr<platform::ui::BarButtonItem> forwardButton;
  std::shared_ptr<platform::ui::BarButtonItem> actionButton;

  // Actions.
  void goBack(platform::ui::BarButtonItem&);
  void goForward(platform::ui::BarButtonItem&);
  void reload(platform::ui::BarButtonItem&);
  void stop(platform::ui::BarButtonItem&);
  void onAction(platform::ui::BarButtonItem&);
  void dismissView();
  void updateToolbar(int loading);
  void postTweet();
  void dismissError();

  // --- View controller
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

  // --- Web view
  bool webViewShouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::net::URLRequest& request,
                                         int navigationType, bool byPerson) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::foundation::Error& error) override;

  // --- Alert, sheet and mail
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& controller, int result,
                                                const std::optional<platform::foundation::Error>& error) override;

  // --- Read-later answers
  void instaPaperDidSucceed(const std::string& message) override;
  void InstaPaperDidFail(const std::string& message) override;
  void ReadItLaterDidSucceed(const std::string& message) override;
  void ReadItLaterDidFail(const std::string& message) override;

  // The link-saving service's add page for `id` and the address (escaped as a query value).
  static std::string wacchenAddAddress(const std::string& id, const std::string& address);

 private:
  void closeSheet(bool animated);
  void showNoticeBriefly(const std::string& message);
  void readLaterAnswered(ReadLaterSave& save, const std::string& message);
  void mailLink();
  void saveToInstaPaper();
  void saveToReadItLater();
  void loadWacchen();
  void setNetworkIndicator(bool on);
  // The opener's address when the web view cannot be given it (one the URL parser refuses, or not a web
  // page's); nullopt when it can.
  std::optional<long long> unloadableAddressError() const;
  void failUnloadableAddress(long long code);

  std::optional<std::string> url_;
  std::optional<platform::foundation::URL> openingURL_;
  std::optional<platform::foundation::URL> currentURL_;
  // The page last loaded and its title line: what shows again after a load that went nowhere.
  std::optional<platform::foundation::URL> shownURL_;
  std::string shownTitle_;
  bool notloaded_ = true;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  ReadLaterSave instaClient_;
  ReadLaterSave RLclient_;
  std::shared_ptr<platform::ui::MailComposeViewController> mail_;
  std::shared_ptr<platform::foundation::Timer> noticeTimer_;
};

}  // namespace veltrin
