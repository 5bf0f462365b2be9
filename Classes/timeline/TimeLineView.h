#pragma once
// The home timeline screen: the status list with gap rows, unread counts and the tab badge, fetching of
// newer, older and missing statuses, scroll memory, pull-to-refresh and avatar loading. The mentions,
// favourites, list and user timelines derive from it and override the hooks at the end.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/services/MediaClientDelegate.h"
#include "Classes/services/ReadLaterClientDelegate.h"
#include "Classes/store/MyDraft.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/timeline/IconDownloader.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "Classes/timeline/StatusFilter.h"
#include "Classes/timeline/StatusTranslator.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/timeline/TimelineRowHeights.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PopoverDelegate.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class DBHandlerUpdate;
class InstaPaperClient;
class ReadItLaterClient;
class TwitLongerClient;

class TimeLineView : public platform::ui::ViewController,
                     public platform::ui::PopoverDelegate,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate,
                     public IconDownloaderDelegate,
                     public TimeZoneCellDelegate,
                     public platform::ui::WebViewDelegate,
                     public platform::ui::ActionSheetDelegate,
                     public platform::ui::SearchBarDelegate,
                     public platform::ui::MailComposeViewControllerDelegate,
                     public ReadLaterClientDelegate,
                     public MediaClientDelegate {
 public:
  using IndexPath = platform::ui::IndexPath;

  static constexpr double kPullThreshold = -90;
  static constexpr double kLoadingInset = 85;
  static constexpr double kOlderPageDistance = 30;
  static constexpr double kGapRowHeight = TimelineRowHeights::kGapRowHeight;
  // A gap row stands in for statuses not fetched yet; it is marked by isFave -1.
  static bool isGap(const MyStatus& status) { return TimelineRowHeights::isGap(status); }
  // How long an error notice of a link or mail action stays up.
  static constexpr double kErrorSeconds = 1.0;
  static constexpr int kOlderPageCount = 40;
  static constexpr int kGapPageCount = 100;

  // Registers the interface file "TimeLineView" that builds the screen's views.
  static void registerInterfaceFile();
  static std::shared_ptr<TimeLineView> create();
  // Readies the home list's stored rows on another thread, ahead of its first load (the launch decodes them
  // while the window's toolkit starts): each keeps its height at the shape the application's orientation
  // (1 when landscape) and split setting (1 when on) give, so the first load finds every row measured.
  static std::function<void(const TimelineList&)> storedRowsPreparation(int currentOrientation, int split);
  TimeLineView();
  ~TimeLineView() override;

  // --- views (outlets of the interface file)
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::View> topView;
  std::shared_ptr<platform::ui::Toolbar> topToolBar;
  std::shared_ptr<platform::ui::Toolbar> theToolBar;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::ActivityIndicator> loadingmore;
  std::shared_ptr<RefreshTableHeaderView> refreshHeaderView;
  void buildInterface();
  void buildToolbar();
  // Lays the title out between the bar's left and right items, in a type small enough for the whole name.
  void placeTitle();
  void showTitle(const std::string& text);
  void tintBars();
  // Gives a button its icon; one larger than the button is drawn to fit it.
  static void setIcon(platform::ui::Button& button, const platform::graphics::Image& image);

  // --- the detail pane (outlets)
  static constexpr int kSideStripTag = 22;
  static constexpr int kStripFaveTag = 2;
  static constexpr int kStripDeleteTag = 7;
  static constexpr int kStripThreadTag = 8;
  static constexpr int kStripPreviousTag = 12;
  static constexpr int kStripNextTag = 13;
  std::shared_ptr<platform::ui::WebView> tweetContent;
  std::shared_ptr<platform::ui::Button> profileButton;
  std::shared_ptr<platform::ui::Button> userURL;
  std::shared_ptr<platform::ui::Button> faveIcon;
  std::shared_ptr<platform::ui::Label> fullName;
  std::shared_ptr<platform::ui::Label> screenname;
  std::shared_ptr<platform::ui::Label> userBio;
  std::shared_ptr<platform::ui::SearchBar> theSearchBar;
  std::shared_ptr<platform::ui::BarButtonItem> replyButton, retweetButton, dmButton, emailButton, translateButton,
      deleteButton, threadButton, hideTopViewItem;
  // The themed icon buttons: of the top toolbar's items (accounts, settings, profile, mark-all, drafts,
  // to the first and to the last row) and of the pane's toolbar with its hide button.
  std::shared_ptr<platform::ui::Button> ab, sb, pb, rb, db, toTop, toBottom;
  std::shared_ptr<platform::ui::Button> doReplyButton, doRetweetButton, doDmButton, doEmailButton, doTranslateButton,
      doDeleteButton, hideTopViewButton;
  // The pane's background strip, dividing line (landscape) and bubble behind the page.
  std::shared_ptr<platform::ui::ImageView> topStrip, middleLine, topBubble;
  platform::ui::View* sideStrip() const;
  platform::ui::Button* stripButton(int tag) const;

  // --- life and look
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void layOutAgainForInterfaceOrientation(int orientation) override;
  void initializeFirstLoad();
  virtual void setTheme();
  virtual void setLayoutForOrientation();
  virtual void changeAccounts();
  // Takes a status deleted on another screen out of the list, the table and the pane.
  void forgetDeletedStatus(std::uint64_t statusID);
  // The shell sends it at every selection of the tab: the pane's page reports its links here again after
  // another screen borrowed its delegate role.
  virtual void handleTabBarAction();
  // Refresh entries that nothing in the program sends: each starts the screen's refresh.
  virtual void doRefresh() { getTimeline(); }
  virtual void autoRefresh() { getTimeline(); }
  virtual void startLoading() { getTimeline(); }
  std::vector<IndexPath> getTableIndexes() const;
  // Forgets the interface's views; the next load builds them again.
  void viewDidUnload() override;
  void performRotationActions();
  void performSecond();
  void cancelConnection();
  // The toolbar's new tweet, own profile, settings, accounts and mark-all-read items off, or on again.
  void disableButtons();
  void enableButtons();

  // --- the detail pane
  // Fills the pane from the status (the caller made it activeStatus) and, with slide, uncovers it.
  virtual void showTweet(const std::shared_ptr<MyStatus>& status, bool slide);
  // Shows the pane whole: every part names its status (the list's first when it names none), filled again
  // when the parts still show another; with no status to name, none of it shows.
  void showPaneWhole();
  virtual void hideTopView();
  virtual void goToPreviousTweet();
  virtual void goToNextTweet();
  virtual void scrollTableToTop();
  virtual void scrollTableToBottom();
  void filterContentForSearchText(const std::string& text);
  void textDidChange(platform::ui::SearchBar&, const std::string& text) override;
  void searchBarTextDidBeginEditing(platform::ui::SearchBar&) override;
  void searchBarTextDidEndEditing(platform::ui::SearchBar&) override;
  void cancelButtonClicked(platform::ui::SearchBar&) override;
  void searchButtonClicked(platform::ui::SearchBar&) override;
  // The pane's favourite images for a favourite flag.
  void setFaveImages(bool fave);
  // The side strip's images by the theme, and its delete and conversation buttons by the pane's status.
  void themeStrip();

  // --- actions on the pane's status
  // The controls of the pane, its sheets and popovers reach these through virtual calls: a screen built
  // on this one overrides what it does differently.
  virtual void replyToTweet();
  virtual void normalReply();
  virtual void retweet();
  virtual void toggleFave();
  virtual void dmTweet();
  virtual void deleteTweetAction();
  virtual void deleteTweet();
  virtual void showThread();
  virtual void showUserUrl();
  virtual void showActiveP();
  void setThreadStatus(const std::shared_ptr<MyStatus>& status) override;
  void showWebsite(const std::string& address);
  void showAlert(const std::string& message);
  void dismissAlert();
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void retweetDidSucceed(TwitterClient& client, TwitterClient::Result result);
  void wasFaved(TwitterClient& client, TwitterClient::Result result);
  void wasFaved2(TwitterClient& client, TwitterClient::Result result);
  void wasDeleted(TwitterClient& client, TwitterClient::Result result);

  // --- links of the pane's page, read-later and long text
  bool webViewShouldStartLoadWithRequest(platform::ui::WebView&, const platform::net::URLRequest&, int, bool) override;
  void instaPaperDidSucceed(const std::string& message) override;
  void InstaPaperDidFail(const std::string& message) override;
  void ReadItLaterDidSucceed(const std::string& message) override;
  void ReadItLaterDidFail(const std::string& message) override;
  void didGetFullText(TwitLongerClient& client, const std::optional<std::string>& text);
  void TwitLongerClientDidFail(TwitLongerClient&, const std::string& error, const std::string& detail) override;
  // Loads a page of the pane with the bundle's folder as base.
  void loadPanePage(const std::string& html);

  // --- mail and translation
  virtual void emailTweet();
  void emailPhoto(const platform::graphics::Image* image);
  void mailComposeControllerDidFinishWithResult(platform::ui::MailComposeViewController& composer, int result,
                                                const std::optional<platform::foundation::Error>& error) override;
  virtual void translateTweet();
  void doTranslateAsynEmulation(const std::shared_ptr<MyStatus>& status);

  // The template's controls that a screen built on it may leave out; a control left out is never built.
  struct Controls {
    bool filterBar = true;
    bool deletion = true;
    bool drafts = true;
    bool markAll = true;
  };
  virtual Controls controls() const { return {}; }

  // --- toolbar: the top toolbar's items run these; the screens built on this one have their own.
  std::shared_ptr<platform::ui::BarButtonItem> accountsButton, settingsButton, myprofileButton, markallbutton,
      draftsButton, newTweetButton;
  virtual void newTweet();
  virtual void showSettings();
  virtual void showDratfs();
  // The draft picked in the drafts popover opens in a composer over this screen.
  void composeDraft(const std::shared_ptr<MyDraft>& draft);
  virtual void showMyProfile();
  virtual void showAccounts();
  virtual void markAllRead();

  // --- list and unread state
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;
  void doascroll(const IndexPath& indexPath, const std::shared_ptr<MyStatus>& expected);
  void cleanUnreadBuffer();
  virtual void markAsRead();
  virtual void reloadTable();
  // Moves the list's highlight, when a row has one, to the row of the pane's status (none when the list
  // lost it).
  void highlightPaneRow();
  // Highlights the row of the pane's status, or none when the list does not show it (a status chosen in
  // the conversation).
  void followPaneWithHighlight();
  void refreshUnreadCount();
  void clearBadges();
  void setBadge();
  // The list the table shows: the filtered list while the filter is on.
  TimelineList& shownList();

  // --- fetching
  virtual void getTimeline();
  void refreshContent() { getTimeline(); }
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void footerAction();
  virtual void getOlderTweets();
  void olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result);
  void getGapTweets();
  void gapTweetsDidReceive(TwitterClient& client, TwitterClient::Result result);

  // --- scrolling, pull and avatars
  virtual void saveScrollPosition();
  virtual void scrollToSavedPosition();
  void scrollViewDidScroll(platform::ui::ScrollView&) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView&) override;
  virtual void dataSourceDidFinishLoadingNewData();
  void startIconDownload(const std::shared_ptr<MyStatus>& status, const IndexPath& indexPath);
  void loadImagesForOnscreenRows();
  void appImageDidLoad(const IndexPath& indexPath) override;
  void appImageDidLoadRT(const IndexPath& indexPath) override;

  // --- row actions
  void normalReplyWithStatus(const std::shared_ptr<MyStatus>& status) override;
  void replyAllWithStatus(const std::shared_ptr<MyStatus>& status) override;
  void dmTweetWithStatus(const std::shared_ptr<MyStatus>& status) override;
  void retweetQuoteWithStatus(const std::shared_ptr<MyStatus>& status) override;
  void retweetNormalWithStatus(const std::shared_ptr<MyStatus>& status) override;
  void emailTweetWithStatus(const std::shared_ptr<MyStatus>& status) override;
  void toggleFave(const std::shared_ptr<MyStatus>& status) override;
  void translateTweet2(const std::shared_ptr<MyStatus>& status) override;
  void showMyProfile(const std::shared_ptr<UserAccount>& account) override;
  void showProfile(const std::shared_ptr<UserAccount>& user) override;

  // --- state (public for the screens built on this one and for tests)
  std::vector<std::string> unreadBuffer;
  std::map<IndexPath, std::shared_ptr<IconDownloader>> imageDownloadsInProgress;
  bool searchOn = false;
  TimelineList filteredList;
  std::optional<IndexPath> ip;
  std::shared_ptr<TwitterClient> twitterClient;
  int tweetsToLoad = 50;
  int midVis = 0;
  bool scrollToCellNotSet = true;
  int page = 1;
  double hh1 = 0, hh2 = 0, oldoffset = 0;
  int unReadCount = 0;
  bool hasGap = false;
  bool detectingGap = false;
  bool _reloading = false;
  std::optional<IndexPath> gapIndexPath;
  bool sliden = false;
  std::shared_ptr<MyStatus> activeStatus;
  int activeTweetIndex = 0;
  bool firstload = true;
  bool isReloading() const { return _reloading; }
  // The one-shot timers the screen has scheduled (pending until they fire).
  std::shared_ptr<platform::foundation::Timer> scrollTimer;
  std::shared_ptr<platform::foundation::Timer> olderTimer;
  std::shared_ptr<platform::foundation::Timer> noticeTimer;

  // --- pane state (public for tests)
  // The screen's own popover (drafts, the pane's photo and conversation); the settings popover is the
  // shell's, with this screen as its delegate.
  std::shared_ptr<platform::ui::Popover> popoverController;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet;
  // Which popover the toolbar opened last: a second tap on its item closes it.
  bool showingSettings = false, showingDrafts = false;
  bool isRT = false, isInstaPaper = false, isReply = false, isDM = false;
  std::string currentURL;
  std::shared_ptr<InstaPaperClient> instaClient;
  std::shared_ptr<ReadItLaterClient> RLclient;
  std::shared_ptr<TwitLongerClient> twitLongerClient;
  std::string twitLongerContent;
  std::shared_ptr<StatusTranslator> translator;
  std::shared_ptr<platform::ui::MailComposeViewController> mailComposer;
  std::shared_ptr<platform::foundation::Timer> alertTimer;
  std::shared_ptr<platform::foundation::Timer> translateTimer;
  // The status whose deletion the service has not answered yet.
  std::shared_ptr<MyStatus> deletingStatus;
  // The status whose favourite toggle the service has not answered yet (the pane may show another by then).
  std::shared_ptr<MyStatus> favingStatus;

 protected:
  // --- what the other timelines change
  virtual TimelineList& timelineList();
  virtual int timelineKind() const { return 0; }
  virtual void storeStatus(DBHandlerUpdate& db, const std::string& account, const MyStatus& status);
  virtual void markAllStoredRead(DBHandlerUpdate& db, const std::string& account);
  virtual std::string lastVisitedKey() const;
  virtual void stampRefreshHeader();
  // Whether the pull header is this screen's own, with the last-refresh line (the lists tab builds another).
  virtual bool usesRefreshHeader() const { return true; }
  // Whether rows take the retweeter's avatar from the cache and visible rows fetch a missing one.
  virtual bool rowsShowRetweeterAvatar() const { return true; }
  // Whether the timeline keeps gap rows (the user and list timelines do not).
  virtual bool keepsGaps() const { return true; }
  // Whether rows are read and unread here: a status shown in the pane is then marked read and counted.
  virtual bool hasUnreadState() const { return true; }
  virtual void markStoredRead(DBHandlerUpdate& db, const MyStatus& status, const std::string& account);
  virtual void markStoredReadByID(DBHandlerUpdate& db, const std::string& statusID);
  virtual void deleteStoredGap(DBHandlerUpdate& db, const MyStatus& gap);
  // Whether the scrollToTop setting moves this table to its first row after a refresh.
  virtual bool followsScrollToTop() const { return true; }
  // The fetch of the newest page that view load, account change and a pull start.
  virtual void loadNewest() { getTimeline(); }
  // Whether the pane's router counts TweetPhoto links as photos.
  virtual bool routesTweetPhoto() const { return true; }
  // The orientation the photo viewer's anchor and the page's photo block follow.
  virtual int photoOrientation() const { return app().getCurrentOrientation(); }
  // A drag ended without a glide: the position is kept and the read marks written.
  virtual void dragCameToRest();
  // Records a favourite change the service confirmed for the pane's status.
  virtual void storeFavourite(std::uint64_t statusID, int fave);
  // The author's name in a status mail's subject and in its box (none: the screen name alone).
  virtual std::optional<std::string> mailSubjectName(const MyStatus& status) const;
  virtual std::optional<std::string> mailBoxName(const MyStatus& status, bool fromRow) const;
  // Deletes `row` from the table after the shown list lost its status there; rows that the data source
  // stops counting with it (a Load More row after the last status) leave in the same update.
  void deleteShownRow(int row, int rowsBefore);

  TimelineAppServices& app() const;
  std::shared_ptr<TimeLineView> self() { return std::static_pointer_cast<TimeLineView>(shared_from_this()); }
  void showNotice(const std::string& text);
  // Takes the notice panel off the screen's view; with the view unloaded there is none to take off.
  void hideNotice();
  // Every notice of the screen goes up through here. The panel takes one notice at a time, so the
  // screen's own timed notice still up goes first, with its timer: else the new notice is dropped, or
  // cut short when that timer fires.
  void putUpNotice(const std::string& text);
  virtual void closeTimedNotice();
  std::shared_ptr<platform::ui::TableViewCell> gapCell(platform::ui::TableView& table);
  // The statuses of a reply, nulls and entries without an ID skipped.
  static std::vector<std::shared_ptr<MyStatus>> statusesOf(const TwitterClient::Result& result, bool* isList);
  // True when the request was made for the account that is active now.
  bool sameAccount(const std::string& requestAccount) const;
  void stopGapSpinner();
  // The downloader under the index path when its row still shows its status.
  std::shared_ptr<IconDownloader> downloaderOfShownRow(const IndexPath& indexPath);
  void resetHeader(bool animated);
  void relocateActiveStatus();
  void buildPane();
  void stepTo(int index);
  // Closes the visible sheet (index -1) and popover, in that order or the other. A variant whose pane
  // keeps its own sheet and popover closes those too.
  virtual void closeSheet();
  virtual void closePopover();
  void presentComposer(ComposeKind kind, const std::shared_ptr<MyStatus>& status);
  void presentFormSheet(const std::shared_ptr<platform::ui::ViewController>& screen);
  void showSheet(const std::shared_ptr<platform::ui::ActionSheet>& sheet, double stripX, double stripY,
                 const std::shared_ptr<platform::ui::BarButtonItem>& portraitAnchor);
  void startFaveRequest(const std::shared_ptr<MyStatus>& status, bool fromRow);
  void startRetweet(std::uint64_t statusID);
  void openReadLaterSheet(const std::string& address);
  void readLaterChoice(int index);
  void mailStatus(const std::shared_ptr<MyStatus>& status, bool fromRow);
  void presentMail(const std::shared_ptr<platform::ui::MailComposeViewController>& composer);
  void cancelTranslation();
  // Hides the notice, shows `text` and takes it down after `seconds`.
  void flashNotice(const std::string& text, double seconds);
  bool loadingOwnPage_ = false;
  // The status the pane's parts were last filled from.
  std::weak_ptr<const MyStatus> paneFilledFrom_;
  StatusFilter statusFilter_;
  // Where the full list stood when the filter came on: the row at its top and how far it was scrolled
  // past that row's top, so clearing the filter returns there even after rows came in above.
  struct FullListPlace {
    std::weak_ptr<MyStatus> topStatus;
    double intoRow = 0;
    double offset = 0;
  };
  std::optional<FullListPlace> fullListPlace_;
  void keepFullListPlace();
  void returnToFullListPlace();
  void showFilteredFromTop();

  std::string requestAccount_;
  std::shared_ptr<MyStatus> gapStatus_;

 private:
  // The list as it stood when an older page came back with nothing new: the page below it is not asked
  // again until the person pulls or the list has other rows.
  struct ListEnd {
    std::size_t rows = 0;
    std::uint64_t first = 0, last = 0;
    bool operator==(const ListEnd&) const = default;
  };
  ListEnd listEnd();
  std::optional<ListEnd> olderPagesEnd_;
  // The notice of an older page that failed. While it is up the page is not asked again (each wheel stop
  // at the end would ask and raise it once more): only after a pull, or at a stop at the end once it has gone.
  std::weak_ptr<platform::foundation::Timer> olderFailureNotice_;
  bool olderFailureShowing() const;
};

}  // namespace veltrin
