#pragma once
// One tweet on a screen of its own: the author's header, the tweet's page and a toolbar of actions. It
// shows a status, a direct message made into a status, or a search result whose full status it fetches.
#include <memory>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/detail/SearchResultItem.h"
#include "Classes/store/StatusRecord.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"

namespace veltrin {

class TweetViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
 public:
  using StatusList = std::vector<std::shared_ptr<StatusRecord>>;

  static constexpr int kHeaderTag = 2, kProfileButtonTag = 3, kNameTag = 4, kScreenNameTag = 5, kWebViewTag = 6,
                       kAvatarImageTag = 8, kAvatarTag = 10, kToolbarTag = 22;
  static constexpr const char* kLoadingNotice = "Loading Tweet";
  static constexpr const char* kDeletingNotice = "Deleting off Twitter";
  // Toolbar indexes of the tweet actions; the odd ones are spaces.
  enum ToolbarIndex { kReplyItem = 0, kRetweetItem = 2, kFaveItem = 4, kMailItem = 6, kTranslateItem = 8,
                      kMessageItem = 10, kDeleteItem = 12 };

  static std::shared_ptr<TweetViewController> initWithSearchItem(std::shared_ptr<SearchResultItem> item);
  static std::shared_ptr<TweetViewController> initWithStatus(std::shared_ptr<StatusRecord> status,
                                                             StatusList* tweetarray = nullptr);
  static std::shared_ptr<TweetViewController> initWithDM(std::shared_ptr<StatusRecord> status);
  ~TweetViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::shared_ptr<StatusRecord>& status() const { return status_; }
  void setStatus(std::shared_ptr<StatusRecord> status) { status_ = std::move(status); }
  bool isDM() const { return isDM_; }
  bool isBusy() const { return twitterClient_ != nullptr; }
  std::shared_ptr<platform::ui::WebView> webView();
  std::shared_ptr<platform::ui::Toolbar> toolbar();

  // The status's page with its map and in-reply links.
  static std::string pageOf(StatusRecord& status);
  // The bundle folder the page's images come from.
  static std::optional<platform::foundation::URL> bundleBaseURL();

  void updateView();
  void dismissView();
  // Toolbar actions: the star flips at once and back on a refusal; a deletion touches the lists, the
  // cache and the navigation stack only once the service confirms it.
  void markAsFavorite();
  void deleteTweet();
  void showAlert(const std::string& text);

  // Page links: only the page itself loads here; everything else is routed (or refused).
  bool webViewShouldStartLoadWithRequest(platform::ui::WebView&, const platform::net::URLRequest& request,
                                         int navigationType) override;

 private:
  TweetViewController() = default;
  void tweetLoaded(TwitterClient& client, TwitterClient::Result result);
  void wasFaved(TwitterClient& client, TwitterClient::Result result);
  void wasDeleted(TwitterClient& client, TwitterClient::Result result);
  void showStar(bool filled);
  void fillHeader(const std::string& name, const std::string& screenName, const std::string& avatarURL);
  void buildToolbar();
  void hideNotice();
  void loadPage(const std::string& html, const std::optional<platform::foundation::URL>& base);

  std::shared_ptr<StatusRecord> status_;
  std::shared_ptr<SearchResultItem> searchItem_;
  StatusList* tweetarray_ = nullptr;
  bool isDM_ = false;
  bool notAlreadyLoaded_ = true;
  bool noticeShown_ = false;
  // The address of the page's own load, the one load the view may make.
  std::string pageAddress_;
  std::shared_ptr<TwitterClient> twitterClient_;
};

}  // namespace veltrin
