#pragma once
// The home timeline screen: the status list with gap rows, unread counts and the tab badge, fetching of
// newer, older and missing statuses, scroll memory, pull-to-refresh and avatar loading. The mentions,
// favourites, list and user timelines derive from it and override the hooks at the end.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/timeline/IconDownloader.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class DBHandlerUpdate;

class TimeLineView : public platform::ui::ViewController,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate,
                     public IconDownloaderDelegate,
                     public TimeZoneCellDelegate {
 public:
  using IndexPath = platform::ui::IndexPath;

  static constexpr double kPullThreshold = -90;
  static constexpr double kLoadingInset = 85;
  static constexpr double kOlderPageDistance = 30;
  static constexpr double kGapRowHeight = 100;
  static constexpr int kOlderPageCount = 40;
  static constexpr int kGapPageCount = 100;

  // Registers the interface file "TimeLineView" that builds the screen's views.
  static void registerInterfaceFile();
  static std::shared_ptr<TimeLineView> create();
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

  // --- life and look
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;
  void initializeFirstLoad();
  void setTheme();
  void setLayoutForOrientation();
  void changeAccounts();
  void handleTabBarAction() {}
  void performRotationActions();
  void performSecond();
  void cancelConnection();
  // Shows a status in the pane (the pane itself lives in the detail screen's code).
  virtual void showTweet(const std::shared_ptr<MyStatus>& status, bool slide);
  virtual void hideTopView();

  // --- toolbar
  void newTweet();
  void showSettings();
  void showDratfs();
  void showMyProfile();
  void showAccounts();
  void markAllRead();

  // --- list and unread state
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  double heightForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;
  void doascroll(const IndexPath& indexPath, const std::shared_ptr<MyStatus>& expected);
  void cleanUnreadBuffer();
  void markAsRead();
  void reloadTable();
  void refreshUnreadCount();
  void clearBadges();
  void setBadge();
  // The list the table shows: the filtered list while the filter is on.
  TimelineList& shownList();

  // --- fetching
  void getTimeline();
  void refreshContent() { getTimeline(); }
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void footerAction();
  void getOlderTweets();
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
  void dataSourceDidFinishLoadingNewData();
  void startIconDownload(const std::shared_ptr<MyStatus>& status, const IndexPath& indexPath);
  void loadImagesForOnscreenRows();
  void appImageDidLoad(const IndexPath& indexPath) override;
  void appImageDidLoadRT(const IndexPath& indexPath) override;

  // --- row actions (the status actions live in the detail screen's code; the base routes profiles)
  void normalReplyWithStatus(const std::shared_ptr<MyStatus>&) override {}
  void replyAllWithStatus(const std::shared_ptr<MyStatus>&) override {}
  void dmTweetWithStatus(const std::shared_ptr<MyStatus>&) override {}
  void retweetQuoteWithStatus(const std::shared_ptr<MyStatus>&) override {}
  void retweetNormalWithStatus(const std::shared_ptr<MyStatus>&) override {}
  void emailTweetWithStatus(const std::shared_ptr<MyStatus>&) override {}
  void toggleFave(const std::shared_ptr<MyStatus>&) override {}
  void translateTweet2(const std::shared_ptr<MyStatus>&) override {}
  void showMyProfile(const std::shared_ptr<UserAccount>& account) override;
  void showProfile(const std::shared_ptr<UserAccount>& user) override;
  void showConversation(const std::shared_ptr<MyStatus>& status) override;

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

 protected:
  // --- what the other timelines change
  virtual TimelineList& timelineList();
  virtual int timelineKind() const { return 0; }
  virtual void storeStatus(DBHandlerUpdate& db, const std::string& account, const MyStatus& status);
  virtual void markAllStoredRead(DBHandlerUpdate& db, const std::string& account);
  virtual std::string lastVisitedKey() const;
  virtual void stampRefreshHeader();
  // Whether the timeline keeps gap rows (the user and list timelines do not).
  virtual bool keepsGaps() const { return true; }
  virtual void markStoredRead(DBHandlerUpdate& db, const MyStatus& status, const std::string& account);
  virtual void markStoredReadByID(DBHandlerUpdate& db, const std::string& statusID);
  virtual void deleteStoredGap(DBHandlerUpdate& db, const MyStatus& gap);
  // Whether the scrollToTop setting moves this table to its first row after a refresh.
  virtual bool followsScrollToTop() const { return true; }
  // The fetch of the newest page that view load, account change and a pull start.
  virtual void loadNewest() { getTimeline(); }

  TimelineAppServices& app() const;
  std::shared_ptr<TimeLineView> self() { return std::static_pointer_cast<TimeLineView>(shared_from_this()); }
  void showNotice(const std::string& text);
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

  std::string requestAccount_;
  std::shared_ptr<MyStatus> gapStatus_;
};

}  // namespace veltrin
