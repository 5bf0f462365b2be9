#pragma once
// The status pane of the search screen: the actions on the shown search result or on a row's result, the
// sheets and their handler, the link router of the result's page, mail, read-later, long text and
// translation. It behaves as the home pane but on a SearchItem: composers get no delegate, a visible
// popover stays up for the pane's buttons, favourites are not stored, and the page builders and age read
// the search service's formats. The hosting screen gives it its views and its search operation.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/services/MediaClientDelegate.h"
#include "Classes/services/ReadLaterClientDelegate.h"
#include "Classes/store/SearchItem.h"
#include "Classes/timeline/StatusTranslator.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"

namespace veltrin {

class InstaPaperClient;
class ReadItLaterClient;
class TwitLongerClient;

class SearchStatusPane : public std::enable_shared_from_this<SearchStatusPane>,
                         public platform::ui::WebViewDelegate,
                         public platform::ui::ActionSheetDelegate,
                         public platform::ui::MailComposeViewControllerDelegate,
                         public ReadLaterClientDelegate,
                         public MediaClientDelegate {
 public:
  struct Views {
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::View> topView;  // holds the side strip (tag 22) with the favourite button (tag 2)
    std::shared_ptr<platform::ui::WebView> tweetContent;
    std::shared_ptr<platform::ui::Button> faveIcon;
    std::shared_ptr<platform::ui::BarButtonItem> replyButton, retweetButton;
  };
  using UpdateSearch = std::function<void(const std::string& term)>;

  static std::shared_ptr<SearchStatusPane> create(const std::shared_ptr<platform::ui::ViewController>& host, Views views,
                                                  UpdateSearch updateSearch);
  ~SearchStatusPane() override;

  // Fills the pane with a result (the search screen's own step) and shows its page.
  void showResult(const std::shared_ptr<SearchItem>& result);
  // The same with the page the hosting screen made for the result.
  void showResultPage(const std::shared_ptr<SearchItem>& result, const std::string& html);
  // The result list was emptied: nothing may act on a dropped result any more.
  void resultsEmptied();
  // The hosting screen's view went (a memory warning): the pane lets go of its views, its sheets and the
  // result they showed. A favourite or retweet in flight goes on and keeps its result, touching no view.
  void viewUnloaded();
  // The hosting screen's view loaded again: the pane works on its new views.
  void setViews(Views views);

  // --- the pane's buttons and the rows' sheet
  void replyToTweet();
  void normalReply();
  void retweet();
  void dmTweet();
  void toggleFave();
  void emailTweet();
  void translateTweet();
  void normalReplyWithStatus(const std::shared_ptr<SearchItem>& result);
  void replyAllWithStatus(const std::shared_ptr<SearchItem>& result);
  void dmTweetWithStatus(const std::shared_ptr<SearchItem>& result);
  void retweetQuoteWithStatus(const std::shared_ptr<SearchItem>& result);
  void retweetNormalWithStatus(const std::shared_ptr<SearchItem>& result);
  void emailTweetWithStatus(const std::shared_ptr<SearchItem>& result);
  void translateTweet2(const std::shared_ptr<SearchItem>& result);
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void hideTopView();
  void scrollTableToTop();
  void scrollTableToBottom();
  void showActiveP();
  void showProfile(const std::string& screenName);
  void showMyProfile();
  void showWebsite(const std::string& address);
  void emailPhoto(const platform::graphics::Image* image);
  void showAlert(const std::string& message);

  // --- replies
  void retweetDidSucceed(TwitterClient& client, TwitterClient::Result result);
  void wasFaved(TwitterClient& client, TwitterClient::Result result);
  bool webViewShouldStartLoadWithRequest(platform::ui::WebView&, const platform::net::URLRequest&, int, bool) override;
  void instaPaperDidSucceed(const std::string& message) override;
  void InstaPaperDidFail(const std::string& message) override;
  void ReadItLaterDidSucceed(const std::string& message) override;
  void ReadItLaterDidFail(const std::string& message) override;
  void didGetFullText(TwitLongerClient& client, const std::optional<std::string>& text);
  void TwitLongerClientDidFail(TwitLongerClient&, const std::string& error, const std::string& detail) override;
  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& composer, int result,
                                                const std::optional<platform::foundation::Error>& error) override;
  // Cancels a translation on its way (leaving the screen, an account change).
  void cancelTranslation();
  // Closes the pane's visible sheet (index -1) or popover: they stand for the screen's own, which a turn
  // and the screen's other popovers close.
  void closeSheet();
  void closePopover();

  // --- state (the search screen shares `twitterClient` for its searches)
  Views views;
  std::shared_ptr<SearchItem> activeStatus;
  std::shared_ptr<TwitterClient> twitterClient;
  bool sliden = false;
  bool isRT = false, isInstaPaper = false, isReply = false, isDM = false;
  std::string currentURL;
  std::shared_ptr<platform::ui::Popover> popoverController;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet;
  std::shared_ptr<InstaPaperClient> instaClient;
  std::shared_ptr<ReadItLaterClient> RLclient;
  std::shared_ptr<TwitLongerClient> twitLongerClient;
  std::string twitLongerContent;
  std::shared_ptr<StatusTranslator> translator;
  std::shared_ptr<platform::foundation::Timer> translateTimer, noticeTimer;
  std::shared_ptr<platform::ui::MailComposeViewController> mailComposer;

 private:
  SearchStatusPane() = default;
  TimelineAppServices& app() const { return *TimelineAppServices::getDelegate(); }
  platform::ui::ViewController& host() const { return *host_.lock(); }
  platform::ui::View& hostView() const { return *host().view(); }
  platform::ui::View* sideStrip() const;
  void showSheet(const std::shared_ptr<platform::ui::ActionSheet>& sheet, double stripX,
                 const std::shared_ptr<platform::ui::BarButtonItem>& portraitAnchor);
  void presentComposer(ComposeKind kind, const std::shared_ptr<SearchItem>& result);
  void startRetweet(std::uint64_t statusID);
  void setFaveImages(bool fave);
  // Whether the host's view is loaded: a view it lost is not built again off screen for a late reply.
  bool hostShown() const;
  void flashNotice(const std::string& message, double seconds);
  void hideNotice();
  void mailResult(const std::shared_ptr<SearchItem>& result, bool withName);
  void startTranslation(std::function<std::shared_ptr<SearchItem>()> result);
  void loadPage(const std::string& html);
  bool mailAvailable();

  std::weak_ptr<platform::ui::ViewController> host_;
  UpdateSearch updateSearch_;
  bool loadingOwnPage_ = false;
  // The result a favourite request marks, and the account a request was made for.
  std::shared_ptr<SearchItem> favingResult_;
  std::string requestAccount_;
  // The result whose long text is on its way.
  std::weak_ptr<SearchItem> longTextResult_;
};

}  // namespace veltrin
