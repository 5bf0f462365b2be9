#pragma once
// One tweet on a screen of its own: the author's header, the tweet's page and a toolbar of actions. It
// shows a status, a direct message made into a status, or a search result whose full status it fetches.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/detail/SearchResultItem.h"
#include "Classes/detail/ScreenNotice.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "Classes/services/MediaClientDelegate.h"
#include "Classes/services/ReadLaterClientDelegate.h"
#include "Classes/services/ReadLaterSaving.h"
#include "Classes/store/StatusRecord.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Control.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"

namespace veltrin {

class TwitLongerClient;
class UserAccount;

class TweetViewController : public platform::ui::ViewController,
                            public platform::ui::WebViewDelegate,
                            public platform::ui::ActionSheetDelegate,
                            public platform::ui::MailComposeViewControllerDelegate,
                            public platform::ui::NavigationControllerDelegate,
                            public ReadLaterClientDelegate,
                            public MediaClientDelegate,
                            public ImagePreviewDelegate {
 public:
  using StatusList = std::vector<std::shared_ptr<StatusRecord>>;

  static constexpr int kHeaderTag = 2, kProfileButtonTag = 3, kNameTag = 4, kScreenNameTag = 5, kWebViewTag = 6,
                       kAvatarImageTag = 8, kAvatarTag = 10, kToolbarTag = 22;
  static constexpr const char* kLoadingNotice = "Loading Tweet";
  static constexpr const char* kDeletingNotice = "Deleting off Twitter";
  static constexpr const char* kRetweetingNotice = "Retweeting...";
  static constexpr const char* kTranslatingNotice = "Translating...";
  static constexpr const char* kTranslationError = "Error Translating!";
  static constexpr const char* kLongTextNotice = "Loading Full Text";
  static constexpr const char* kMailError = "Error Sending!";
  static constexpr double kTranslationDelay = 0.05;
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
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  // Drops the cached images that nothing but the cache holds.
  void didReceiveMemoryWarning() override;

  const std::shared_ptr<StatusRecord>& status() const { return status_; }
  void setStatus(std::shared_ptr<StatusRecord> status) { status_ = std::move(status); }
  bool isDM() const { return isDM_; }
  void setIsDM(bool dm) { isDM_ = dm; }
  bool isBusy() const { return twitterClient_ != nullptr; }
  std::shared_ptr<platform::ui::WebView> webView();
  std::shared_ptr<platform::ui::Toolbar> toolbar();

  // The status's page with its map and in-reply links.
  static std::string pageOf(StatusRecord& status);
  // The bundle folder the page's images come from.
  static std::optional<platform::foundation::URL> bundleBaseURL();

  void updateView();
  void dismissView();
  // As a navigation controller's delegate: its toolbar and bar shown (tinted in the dark look), a Compose
  // button on the right, and a direct message's own toolbar again.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;
  void composeMessage() {}
  void showInReplyTo() {}
  // The header: the author's profile (one's own account's for one's own tweets).
  void showProfile();
  // The author of a status as a user record: screen name, name, avatar, bio, website, place, counts,
  // creation time and the verified flag.
  static std::shared_ptr<UserAccount> authorOf(const StatusRecord& status);
  // Toolbar actions: the star flips at once and back on a refusal; a deletion touches the lists, the
  // cache and the navigation stack only once the service confirms it.
  void markAsFavorite();
  void deleteTweet();
  void showAlert(const std::string& text);

  // The other toolbar actions and their sheets.
  void replyToTweet();
  void normalReply();
  void retweetPost();
  void showActions();
  void doDM();
  void emailTweet();
  void translateTweet();
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }
  const std::string& currentURL() const { return currentURL_; }
  bool isFetchingLongText() const { return twitLongerClient_ != nullptr; }
  bool isSavingForLater() const { return instaSave_.client || readLaterSave_.client; }

  // Mail: the tweet, and a photo the image viewer hands over.
  void emailPhoto(const platform::graphics::Image& image) override;
  void mailPhoto(const platform::graphics::Image* image);
  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& mail, int result,
                                                const std::optional<platform::foundation::Error>& error) override;
  std::string tweetMailSubject() const;
  std::string tweetMailBody() const;

  // Answers of the outside services.
  void instaPaperDidSucceed(const std::string& message) override;
  void InstaPaperDidFail(const std::string& message) override;
  void ReadItLaterDidSucceed(const std::string& message) override;
  void ReadItLaterDidFail(const std::string& message) override;
  void didGetFullText(TwitLongerClient& client, const std::optional<std::string>& text);
  void TwitLongerClientDidFail(TwitLongerClient& client, const std::string& error, const std::string& detail) override;

  // The long-text page, the tweet mail's body and the age they show.
  static std::string parseWebContent(const std::string& text, const std::string& source, const std::string& time,
                                     bool isRT, const std::string& retweetedBy);
  static std::string parseWebContentEmail(const std::string& text, const std::string& time);
  static std::string getPostedTime(const std::string& time);
  // The status's map and in-reply links after a page.
  static std::string withStatusLinks(std::string page, StatusRecord& status);

  // Page links: only the page itself loads here; everything else is routed (or refused).
  bool webViewShouldStartLoadWithRequest(platform::ui::WebView&, const platform::net::URLRequest& request,
                                         int navigationType, bool byPerson) override;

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
  void showNoticeFor(const std::string& text, double seconds);
  void showNotice(const std::string& text);
  void closeActionSheet();
  std::shared_ptr<platform::ui::ActionSheet> openSheet(std::vector<std::string> buttons);
  void openComposer(int mode);
  void present(std::shared_ptr<platform::ui::ViewController> screen);
  void push(std::shared_ptr<platform::ui::ViewController> screen);
  void openBrowser(const std::string& address);
  void openLinkSheet(const std::string& address);
  void saveForLater(ReadLaterSaving::Service service, const char* notice);
  void readLaterAnswered(bool instaPaper, const std::string& message);
  void doTranslateAsynEmulation();
  void retweetDidSucceed(TwitterClient& client, TwitterClient::Result result);
  // A link of the page's own schemes (a profile, a tag, a map, the reply chain) opens its screen, or nothing
  // when it is not well formed: true.
  bool routePageLink(const std::string& address);
  void fetchLongText(const std::string& messageId);
  std::shared_ptr<platform::ui::MailComposeViewController> newMail();
  void profileTapped(platform::ui::Control&) { showProfile(); }

  std::shared_ptr<StatusRecord> status_;
  std::shared_ptr<SearchResultItem> searchItem_;
  StatusList* tweetarray_ = nullptr;
  bool isDM_ = false;
  bool notAlreadyLoaded_ = true;
  ScreenNotice notice_;
  // The address of the page's own load, the one load the view may make.
  std::string pageAddress_;
  // A page made while the view was away, shown when the view loads again.
  std::optional<std::pair<std::string, std::optional<platform::foundation::URL>>> keptPage_;
  std::shared_ptr<TwitterClient> twitterClient_;
  // Sheets: which one is on screen decides what a button means.
  bool isReply_ = false, isRT_ = false, isInstaPaper_ = false;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  std::string currentURL_;
  ReadLaterSave instaSave_, readLaterSave_;
  std::shared_ptr<TwitLongerClient> twitLongerClient_;
  std::string twitLongerContent_;
  std::shared_ptr<platform::ui::MailComposeViewController> mail_;
  // The profile made for a search result's author, shown again while the author stays the same.
  std::shared_ptr<platform::ui::ViewController> newUserView_;
  std::string newUserName_;
};

}  // namespace veltrin
