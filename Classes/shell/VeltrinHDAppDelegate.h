#pragma once
// The application's delegate and the one object that holds the program's shared state: the active account,
// the in-memory timelines and message lists, the avatar cache, the database handler, the settings read at
// launch, the refresh timer, the tab bar and the program-wide look. Every screen reaches it through
// getDelegate(); the services the lower layers ask of it go through the interfaces they declare, which it
// installs at launch.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/api/AppShellServices.h"
#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListsAppServices.h"
#include "Classes/shell/ReadLaterPort.h"
#include "Classes/shell/TabScreen.h"
#include "Classes/shell/VideoUploadPort.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/StoreAppServices.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Responder.h"
#include "platform/ui/SystemSound.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarControllerDelegate.h"
#include "platform/ui/Window.h"

namespace veltrin {

class DetailAppServices;
class ZTTwitterXMLParser;
class VariantsServices;
class ListsServices;
class SearchServices;
class ComposeServices;
class ComposeView;
class ProfileServices;

class VeltrinHDAppDelegate : public platform::ui::Responder,
                             public platform::ui::ApplicationDelegate,
                             public platform::ui::TabBarControllerDelegate,
                             public platform::ui::ActionSheetDelegate,
                             public platform::ui::AlertViewDelegate,
                             public ReadLaterPortDelegate,
                             public VideoUploadPortDelegate {
 public:
  using Color = platform::graphics::Color;
  using Value = platform::foundation::Value;
  using ViewController = platform::ui::ViewController;

  // --- Constants
  static constexpr int kTabCount = 6;
  static constexpr int kRefreshOff = 6;
  static constexpr double kDoubleTapWindow = 0.3;
  static constexpr int kHouseCleaningPeriod = 4;  // the counter runs 0..4; the fifth activation cleans
  static constexpr std::size_t kKeptInMemory = 300;
  static constexpr double kNoticeCloseDelay = 1.0;
  static constexpr double kAlertCloseDelay = 2.0;
  static constexpr double kDraftSaveWaitSeconds = 10;  // the longest quitting waits for a draft being saved
  static constexpr int kNoticeTag = 444;
  static constexpr const char* kSoundName = "birdsound.wav";
  static constexpr const char* kFollowAccount = "veltrin";
  // The alert of a launch whose stored accounts could not be read.
  static constexpr const char* kAccountsUnreadableTitle = "Notice";
  static constexpr const char* kAccountsUnreadableMessage = "Your stored accounts could not be read.";
  // The same when no new accounts file could be made beside the damaged one (a full disk).
  static constexpr const char* kAccountsNoNewFileMessage =
      "Your stored accounts could not be read, and no new accounts file could be made. Free some space and "
      "start again.";
  // The program's own schemes of a launch URL, each with its "://".
  static const std::vector<std::string>& launchSchemes();
  // The sign-in's callback, in the spelling the sign-in sends or in lower case.
  static bool isSignInCallback(std::string_view text);

  VeltrinHDAppDelegate();
  ~VeltrinHDAppDelegate() override;

  // The application's delegate, when it is this class; nullptr otherwise.
  static VeltrinHDAppDelegate* getDelegate();

  // --- Objects from the main interface file
  const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<platform::ui::Window> window) { window_ = std::move(window); }
  const std::shared_ptr<platform::ui::TabBarController>& tabBarController() const { return tabBarController_; }
  void setTabBarController(std::shared_ptr<platform::ui::TabBarController> controller);
  // The screen of a tab as the shell talks to it; nullptr for an index without a tab screen.
  TabScreen* tabScreen(int index) const;

  // --- Launch and shared state
  bool didFinishLaunching(platform::ui::Application& application, const platform::ui::LaunchOptions& options) override;
  // What reading the stored accounts came to.
  enum class AccountsCheck {
    Read,       // accountsInfo holds them; with none at all noAccountsSet is raised
    KeptAside,  // the file was damaged: it is kept aside, and the program goes on as with no account
    Held,       // the file is not to be had now (another connection keeps it): none is taken for active
    NoNewFile,  // the file was damaged, but no new one could be made in its place: it stays, nobody signs in
  };
  AccountsCheck checkAccounts();
  void initializeSelectedAccount();
  // Work of the program's own for the main thread while the launch's stored lists load on other cores (the
  // program starts the window's toolkit there). It runs once, and then no more; without it nothing runs.
  void setWorkBesideStoredLoads(std::function<void()> work) { besideStoredLoads_ = std::move(work); }
  // The background variant: loads new lists on its own thread and swaps them in on the main thread,
  // then does what the launch does after loading. `done` runs after the swap (tests).
  void initThread(std::function<void()> done = {});
  void doneLoadingDBInfo();
  void firstLoad();
  void initPrefs();

  const std::shared_ptr<UserAccount>& activeUser() const { return activeUser_; }
  void setActiveUser(std::shared_ptr<UserAccount> user) { activeUser_ = std::move(user); }
  const std::optional<std::string>& activeUsername() const { return activeUsername_; }
  void setActiveUsername(std::optional<std::string> name) { activeUsername_ = std::move(name); }
  const std::string& activePassword() const { return activePassword_; }
  void setActivePassword(std::string password) { activePassword_ = std::move(password); }
  const std::string& recentDataBelongsTo() const { return recentDataBelongsTo_; }
  void setRecentDataBelongsTo(std::string name) { recentDataBelongsTo_ = std::move(name); }
  const std::optional<std::string>& myMentionString() const { return myMentionString_; }
  void setMyMentionString(std::optional<std::string> text) { myMentionString_ = std::move(text); }
  const std::string& tweetTextBackUp() const { return tweetTextBackUp_; }
  void setTweetTextBackUp(std::string text) { tweetTextBackUp_ = std::move(text); }

  DBHandlerUpdate* dbHandler() const { return dbHandler_.get(); }
  TimelineList& statuses() { return statuses_; }
  TimelineList& mentions() { return mentions_; }
  TimelineList& favorites() { return favorites_; }
  // Created empty at launch; nothing fills or reads it.
  TimelineList& activeAccountFaves() { return activeAccountFaves_; }
  MessageList& activeAccountDMs() { return activeAccountDMs_; }
  MessageList& activeAccountDMsSent() { return activeAccountDMsSent_; }
  std::vector<int>& DMsReadOrNot() { return DMsReadOrNot_; }
  AccountList& accountsInfo() { return accountsInfo_; }
  // Never created: none unless set.
  const std::optional<platform::foundation::Dictionary>& accounts() const { return accounts_; }
  void setAccounts(std::optional<platform::foundation::Dictionary> accounts) { accounts_ = std::move(accounts); }
  ImageStore& imageStore() { return imageStore_; }
  std::vector<std::string>& savedSearches() { return savedSearches_; }
  std::vector<std::string>& savedSearchesIDs() { return savedSearchesIDs_; }
  ListItems& userLists() { return userLists_; }
  std::vector<Value>& trends() { return trends_; }
  std::optional<ListItems>& activeUserLists() { return activeUserLists_; }
  void setActiveUserLists(std::optional<ListItems> lists) { activeUserLists_ = std::move(lists); }
  std::vector<Value>& attachedImages() { return attachedImages_; }
  std::vector<Value>& attachedMovies() { return attachedMovies_; }
  void setAttachedImages(std::vector<Value> images) { attachedImages_ = std::move(images); }
  void setAttachedMovies(std::vector<Value> movies) { attachedMovies_ = std::move(movies); }
  // Nothing sends it, and it keeps nothing.
  void saveComposeInfo(const std::string&, const std::vector<Value>&, const std::vector<Value>&, int) {}

  int savedAccount() const { return savedAccount_; }
  void setSavedAccount(int index) { savedAccount_ = index; }
  bool accountLoaded() const { return accountLoaded_; }
  void setAccountLoaded(bool loaded) { accountLoaded_ = loaded; }
  bool accountsNeedReloading() const { return accountsNeedReloading_; }
  void setAccountsNeedReloading(bool reload) { accountsNeedReloading_ = reload; }
  bool noAccountsSet() const { return noAccountsSet_; }
  void setNoAccountsSet(bool none) { noAccountsSet_ = none; }
  bool didChangeAccount() const { return didChangeAccount_; }
  void setDidChangeAccount(bool changed) { didChangeAccount_ = changed; }
  // While an account switch reads its stored data, the timers' refreshes wait.
  bool accountSwitchLoading() const { return accountSwitchLoading_; }
  void setAccountSwitchLoading(bool loading) { accountSwitchLoading_ = loading; }
  bool didSendNewTweet() const { return didSendNewTweet_; }
  void setDidSendNewTweet(bool sent) { didSendNewTweet_ = sent; }
  // Off from launch on; nothing reads it.
  bool timerPassed() const { return timerPassed_; }
  void setTimerPassed(bool passed) { timerPassed_ = passed; }
  int composeActive() const { return composeActive_; }
  void setComposeActive(int active) { composeActive_ = active; }
  int lastTabBarVisited() const { return lastTabBarVisited_; }

  // 0 from launch on; nothing reads it.
  int activeAccount = 0;
  // Settings held for the rest of the program.
  int scrollToTop = 0;
  int soundOnOff = 0;
  int badges = 0;
  int split = 0;
  int imageService = 0;
  int UrlShorteningService = 0;
  int tweetsToLoad = 0;
  int rotateMode = 0;
  int refreshMode = 0;
  int showNameOption = 0;
  int videoService = 0;
  int buttonColors = 0;
  int SnippetExpansion = 0;
  int ReadLaterMenu = 0;

  // --- Refresh timer, lifecycle and tab bar
  void autoRefresh();
  void resetTimer();
  void resetAccounts();
  void resetViews();
  void changeBadges();
  void playSound();
  // The new-item sound loaded at launch.
  platform::ui::SystemSound::SoundID topClick() const { return topClick_; }
  void updateTapCount();
  // Selections of the home, mentions and messages tabs counted for the double tap; 0 once its window has closed.
  int tapCount() const { return tapCount_; }
  bool isTimerRunning() const { return updateTweetsTimer_ != nullptr; }
  const std::shared_ptr<platform::foundation::Timer>& updateTweetsTimer() const { return updateTweetsTimer_; }
  void didBecomeActive(platform::ui::Application& application) override;
  void didEnterBackground(platform::ui::Application& application) override;
  void willEnterForeground(platform::ui::Application& application) override;
  void willTerminate(platform::ui::Application& application) override;
  // A close of the window asks every open composer first, the topmost first, and ends once all answered.
  platform::ui::TerminateReply shouldTerminate(platform::ui::Application& application) override;
  void willChangeStatusBarOrientation(platform::ui::Application& application, int orientation, double duration) override;
  void tabBarControllerDidSelectViewController(platform::ui::TabBarController& tabs, ViewController& screen) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }

  // --- Look (program-wide values)
  static int theTheme();
  static int fontSize();
  static void setFontSize(int size);
  static int getCurrentOrientation();
  static void setcurrentOrientation(int orientation);
  // Colours; nullopt where the look uses the platform's default.
  static std::optional<Color> navBarTintColor();
  static std::optional<Color> barTintColor();
  static std::optional<Color> CellSep();
  static std::optional<Color> CellFontColor();
  static std::optional<Color> CellFontColor2();
  static std::optional<Color> tBackGround();
  static std::optional<Color> loadingmoreColor();
  // Image names; empty before the first theme is set.
  static std::string CellBackGround();
  static std::string pBack();
  static std::string pTop();
  void setTheme(int theme);

  // --- Notice panel
  static void showNotification(const std::string& message, platform::ui::View* host);
  static void hideNotification(platform::ui::View* host);
  // The same show; true when the panel went up, false when it was dropped.
  static bool putUpNotification(const std::string& message, platform::ui::View* host);
  // A result over `host`, taken down after `seconds`: nothing when the show was dropped, and the timer
  // takes down only the panel it put up.
  static void showNotificationFor(const std::string& message, platform::ui::View* host, double seconds);
  // Whether a panel is up (tests).
  static bool isNoticeShowing();
  // From a launch on: notices that land after the window's first frame while the launch's requests are
  // still answering are held for those answers as those before the frame are.
  static void holdLaunchNotices();
  // The panel as it stands once up with `message`, placed in the middle of `hostBounds` (not shown).
  static std::shared_ptr<platform::ui::View> makeNoticePanel(const std::string& message, platform::ui::Rect hostBounds);
  void dismissError();
  void showAlert(const std::string& message);
  // The view of the selected tab's screen.
  platform::ui::View* selectedTabView() const;

  // --- Links and URLs
  void showURL(const std::string& text, int type);
  bool handleOpenURL(platform::ui::Application& application, const platform::foundation::URL& url) override;
  // A URL a later start of the program handed to this one: the sign-in callback, or a launch URL routed
  // as at launch (the composer with its text, or a tab); any other URL opens as a link tapped in a status.
  bool handleHandedOverURL(platform::ui::Application& application, const platform::foundation::URL& url);
  // The screen waiting for the sign-in callback; it is told the token and verifier of each callback.
  class SignInCallbackReceiver {
   public:
    virtual ~SignInCallbackReceiver() = default;
    virtual void handleOAuthVerifier(const std::string& token, const std::string& verifier) = 0;
  };
  void setAccountViewControllerRef(std::weak_ptr<SignInCallbackReceiver> receiver) {
    accountViewControllerRef_ = std::move(receiver);
  }
  void readLaterDidSucceed(ReadLaterPort& client, const std::string& message) override;
  void readLaterDidFail(ReadLaterPort& client, const std::string& message) override;
  const std::string& currentURL() const { return currentURL_; }

  // --- Services for other screens
  // Deletes the messages on the service; each leaves the lists and the cache once the service confirmed
  // it. `done` hears the IDs deleted when every request has answered. Nothing happens while an earlier
  // batch is still answering (false).
  using DeletionDone = std::function<void(const std::vector<std::uint64_t>& deleted)>;
  bool deleteConversation(const MessageList& messages, DeletionDone done = {});
  bool isBusy() const { return pendingRequests_ > 0; }
  void uploadVideoData(const std::vector<platform::foundation::Data>& videos, const std::vector<std::string>& urls);
  void uploadTVVideoData(const std::vector<platform::foundation::Data>& videos, const std::vector<std::string>& urls,
                         const std::string& message);
  int videoUploadsInFlight() const { return videoUploadsInFlight_; }
  void videoDidUpload(VideoUploadPort& client) override;
  // The two video clients' upload callbacks by their own names.
  void didUploadData(VideoUploadPort& client) { videoDidUpload(client); }
  void didUploadTVData(VideoUploadPort& client) { videoDidUpload(client); }
  void videoDidPost(VideoUploadPort& client, const std::string& mediaId) override;
  void videoDidFail(VideoUploadPort& client, const std::string& error, const std::string& detail) override;
  void showInstaPaper();
  void showReadLater();
  void showBitLyView();
  void followVeltrin();
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override;
  void didReceiveMemoryWarning();

  // The parsed ID of a message: plain decimal text under "id_str" only.
  static std::optional<std::uint64_t> messageID(const Value& message);

 private:
  class ApiServices;
  class ModelServices;
  class StoreServices;
  class MediaServices;
  class TimelineServices;

  void installServices();
  void uninstallServices();
  void scheduleRefreshTimerIfStopped();
  void presentModal(const std::shared_ptr<ViewController>& screen, int style, bool animated);
  // Account management over everything, for the first sign-in of a start with no account.
  void presentFirstSignIn();
  bool handleLaunchURL(const platform::foundation::URL& url);
  // The tab a launch lands on gets what a selection of it would (a tab chosen at launch passes no tab bar
  // delegate): the lists tab opens its picker while no list shows.
  void openLaunchTab();
  // Asks the topmost open composer not yet in `asked` before the program ends; its answer goes on to the
  // next. False when none is left that holds the end.
  bool askNextComposer(const std::shared_ptr<std::vector<std::weak_ptr<ComposeView>>>& asked,
                       platform::ui::Application& application);
  void showMarkAllSheet(const std::string& title, TabScreen::Kind kind);
  // A web link, its scheme settled: a photo page's viewer, the browser, or the read-later sheet.
  void showWebLink(const std::string& address);
  void showReadLaterSheet(const std::string& link);
  void dismissVisibleSheet();
  void saveToInstaPaper();
  void saveToReadItLater(const char* notice);
  void finishReadLater(const std::string& message);
  void finishVideoUpload(VideoUploadPort& client);
  void storeActiveAccountState();
  void cutInMemory(TimelineList& list, int tab);
  void deletionAnswered(TwitterClient& client, std::uint64_t id);
  void removeDeletedMessage(std::uint64_t id);
  void friendshipUpdated(TwitterClient& client, TwitterClient::Result result);

  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<platform::ui::TabBarController> tabBarController_;
  std::optional<std::string> activeUsername_;
  std::string activePassword_;
  std::string recentDataBelongsTo_;
  std::string tweetTextBackUp_;
  std::optional<std::string> myMentionString_;
  int savedAccount_ = 0;
  std::shared_ptr<UserAccount> activeUser_;
  // Shared with a background load that may still be reading.
  std::shared_ptr<DBHandlerUpdate> dbHandler_;
  bool accountsNeedReloading_ = true;
  bool accountLoaded_ = false;
  std::function<void()> besideStoredLoads_;
  bool didSendNewTweet_ = false;
  bool timerPassed_ = false;
  bool didChangeAccount_ = false;
  bool accountSwitchLoading_ = false;
  bool noAccountsSet_ = true;
  int lastTabBarVisited_ = 0;
  int composeActive_ = 0;
  ImageStore imageStore_;
  std::vector<std::string> savedSearches_;
  std::vector<std::string> savedSearchesIDs_;
  ListItems userLists_;
  std::vector<Value> trends_;
  std::optional<ListItems> activeUserLists_;
  std::vector<Value> attachedImages_;
  std::vector<Value> attachedMovies_;
  std::vector<platform::foundation::Data> videosToUpload_;
  std::vector<std::string> putUrls_;
  TimelineList statuses_;
  TimelineList mentions_;
  TimelineList favorites_;
  TimelineList activeAccountFaves_;
  MessageList activeAccountDMs_;
  MessageList activeAccountDMsSent_;
  std::vector<int> DMsReadOrNot_;
  AccountList accountsInfo_;
  std::optional<platform::foundation::Dictionary> accounts_;
  // Never set.
  std::shared_ptr<ZTTwitterXMLParser> videoParser_;
  std::shared_ptr<platform::foundation::Timer> updateTweetsTimer_;
  bool isInstaPaper_ = false;
  std::string currentURL_;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  std::shared_ptr<ReadLaterPort> instaClient_;
  std::shared_ptr<ReadLaterPort> RLclient_;
  int tapCount_ = 0;
  bool handlingDoubleTap_ = false;
  platform::ui::SystemSound::SoundID topClick_ = 0;
  std::weak_ptr<SignInCallbackReceiver> accountViewControllerRef_;
  // The alert of accounts kept aside at launch; the first sign-in follows it.
  std::weak_ptr<platform::ui::AlertView> accountsKeptAsideAlert_;
  // Deletions of the batch in flight.
  int pendingRequests_ = 0;
  std::vector<std::uint64_t> deletedIDs_;
  std::vector<std::string> deletionErrors_;
  DeletionDone deletionDone_;
  std::vector<std::shared_ptr<VideoUploadPort>> videoClients_;
  int videoUploadsInFlight_ = 0;
  std::unique_ptr<ApiServices> apiServices_;
  std::unique_ptr<ModelServices> modelServices_;
  std::unique_ptr<StoreServices> storeServices_;
  std::unique_ptr<MediaServices> mediaServices_;
  std::unique_ptr<TimelineServices> timelineServices_;
  std::unique_ptr<DetailAppServices> detailServices_;
  std::unique_ptr<VariantsServices> variantsServices_;
  std::unique_ptr<ListsServices> listsServices_;
  std::unique_ptr<SearchServices> searchServices_;
  std::unique_ptr<ComposeServices> composeServices_;
  std::unique_ptr<ProfileServices> profileServices_;
};

}  // namespace veltrin
