/*
 * Holds the state the whole program shares, starts it up and lends it to the lower layers. The
 * nested service classes keep a reference to the delegate and read its members at each call, so a
 * change of account or setting shows at once. didFinishLaunching installs them, empties the state,
 * reads settings and accounts and then branches on whether an account can be used.
 * initializeSelectedAccount loads the stored lists before it returns, while initThread loads them
 * on another thread and swaps them in on the main one. handleLaunchURL routes an address to a
 * composer, a tab or the ordinary opening of links.
 */
#include "Classes/shell/VeltrinHDAppDelegate.h"

#include <algorithm>
#include <climits>
#include <future>
#include <iterator>

#include "Classes/compose/ComposeStatus.h"
#include "Classes/shell/StatusComposer.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "Classes/links/LinkAddress.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/SearchItem.h"
#include "Classes/shell/DetailServices.h"
#include "Classes/shell/ComposeServices.h"
#include "Classes/shell/ProfileServices.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "Classes/services/MediaAppServices.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/SettingsPopover.h"
#include "Classes/shell/ListsServices.h"
#include "Classes/shell/VariantsServices.h"
#include "Classes/shell/SearchServices.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Paths.h"
#include "platform/net/AsciiText.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PopoverDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace veltrin {

using platform::foundation::UserDefaults;

// The lower layers declare what they need of the shell; these adapters answer from the delegate.
class VeltrinHDAppDelegate::ApiServices : public AppShellServices {
 public:
  explicit ApiServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}
  // Built anew at each call, so a request is signed for the account active at that moment,
  // including the provisional one of a sign-in reading its profile.
  std::optional<ActiveAccount> activeUser() const override {
    if (!owner_.activeUser_) return std::nullopt;
    return ActiveAccount{owner_.activeUser_->oauthEnabled() != 0, owner_.activeUser_->token_info().text()};
  }
  std::string activeUsername() const override { return owner_.activeUsername_.value_or(""); }
  std::string activePassword() const override { return owner_.activePassword_; }
  // A request's own alert goes over its screen's view, else over the selected tab.
  void showNotification(const std::string& message, const std::shared_ptr<platform::ui::View>& host) override {
    VeltrinHDAppDelegate::showNotification(message, host ? host.get() : owner_.selectedTabView());
  }
  void hideNotification(const std::shared_ptr<platform::ui::View>& host) override {
    VeltrinHDAppDelegate::hideNotification(host ? host.get() : owner_.selectedTabView());
  }

 private:
  VeltrinHDAppDelegate& owner_;
};

// Its notices name their host view by reference, so there is no fallback to the selected tab as in
// ApiServices.
class VeltrinHDAppDelegate::MediaServices : public MediaAppServices {
 public:
  explicit MediaServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}
  std::string activeTokenInfo() const override {
    return owner_.activeUser_ ? owner_.activeUser_->token_info().text() : std::string();
  }
  std::string activeUsername() const override { return owner_.activeUsername_.value_or(""); }
  void showNotification(const std::string& message, platform::ui::View& host) override {
    VeltrinHDAppDelegate::showNotification(message, &host);
  }
  void hideNotification(platform::ui::View& host) override { VeltrinHDAppDelegate::hideNotification(&host); }
  void setcurrentOrientation(int orientation) override { VeltrinHDAppDelegate::setcurrentOrientation(orientation); }
  int rotateMode() const override { return owner_.rotateMode; }
  ImageStore& imageStore() override { return owner_.imageStore_; }
  platform::graphics::Color navBarTintColor() const override {
    // Without a colour from the theme the bar is black.
    auto color = VeltrinHDAppDelegate::navBarTintColor();
    return color ? *color : platform::graphics::Color(0, 0, 0);
  }
  std::shared_ptr<platform::ui::ViewController> makeComposeView(const std::string& text) override {
    return ShellScreens::current().makeComposer(text);
  }

 private:
  VeltrinHDAppDelegate& owner_;
};

class VeltrinHDAppDelegate::ModelServices : public ModelAppServices {
 public:
  explicit ModelServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}
  // Passes a missing name on as no value, where the API and media adapters turn it into an empty
  // string.
  std::optional<std::string> activeUsername() const override { return owner_.activeUsername_; }
  std::optional<std::string> myMentionString() const override { return owner_.myMentionString_; }
  int fontSize() const override { return VeltrinHDAppDelegate::fontSize(); }
  int theTheme() const override { return VeltrinHDAppDelegate::theTheme(); }
  platform::graphics::Color CellFontColor2() const override {
    auto color = VeltrinHDAppDelegate::CellFontColor2();
    // The qualified call picks the base class's default; unqualified, it would call this override
    // again without end.
    return color ? *color : ModelAppServices::CellFontColor2();
  }
  int getCurrentOrientation() const override { return VeltrinHDAppDelegate::getCurrentOrientation(); }
  void showURL(const std::string& text, int type) override { owner_.showURL(text, type); }

 private:
  VeltrinHDAppDelegate& owner_;
};

// Gives out the delegate's own containers, so whatever the store layer adds lands in the lists the
// screens show. initThread later replaces their contents by move: a reference to a list stays
// valid across that, while iterators and references to its elements do not.
class VeltrinHDAppDelegate::StoreServices : public StoreAppServices {
 public:
  explicit StoreServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}
  std::optional<std::string> activeUsername() const override { return owner_.activeUsername_; }
  AccountList& accountsInfo() override { return owner_.accountsInfo_; }
  TimelineList& statuses() override { return owner_.statuses_; }
  TimelineList& mentions() override { return owner_.mentions_; }
  TimelineList& favorites() override { return owner_.favorites_; }
  MessageList& activeAccountDMs() override { return owner_.activeAccountDMs_; }
  MessageList& activeAccountDMsSent() override { return owner_.activeAccountDMsSent_; }
  std::vector<int>& DMsReadOrNot() override { return owner_.DMsReadOrNot_; }
  ImageStore& imageStore() override { return owner_.imageStore_; }

 private:
  VeltrinHDAppDelegate& owner_;
};

class VeltrinHDAppDelegate::TimelineServices : public TimelineAppServices {
 public:
  explicit TimelineServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}
  TimelineList& statuses() override { return owner_.statuses_; }
  ImageStore& imageStore() override { return owner_.imageStore_; }
  // Makes the handler on first use, in case it is asked for before the launch has made one;
  // didFinishLaunching keeps one it finds.
  DBHandlerUpdate& dbHandler() override {
    if (!owner_.dbHandler_) owner_.dbHandler_ = std::make_shared<DBHandlerUpdate>();
    return *owner_.dbHandler_;
  }
  std::string activeUsername() const override { return owner_.activeUsername_.value_or(""); }
  std::shared_ptr<UserAccount> activeAccountRecord() const override { return owner_.activeUser_; }
  bool noAccountsSet() const override { return owner_.noAccountsSet_; }
  int tweetsToLoad() const override { return owner_.tweetsToLoad; }
  int badges() const override { return owner_.badges; }
  int scrollToTop() const override { return owner_.scrollToTop; }
  int split() const override { return owner_.split; }
  int theTheme() const override { return VeltrinHDAppDelegate::theTheme(); }
  int fontSize() const override { return VeltrinHDAppDelegate::fontSize(); }
  int showNameOption() const override { return owner_.showNameOption; }
  int rotateMode() const override { return owner_.rotateMode; }
  int getCurrentOrientation() const override { return VeltrinHDAppDelegate::getCurrentOrientation(); }
  void setOrientationFlag(int landscape) override { VeltrinHDAppDelegate::setcurrentOrientation(landscape); }
  platform::graphics::Color CellFontColor() const override {
    // A colour the theme leaves unset comes from the base class, here and in the colour methods
    // below.
    return VeltrinHDAppDelegate::CellFontColor().value_or(TimelineAppServices::CellFontColor());
  }
  platform::graphics::Color CellFontColor2() const override {
    return VeltrinHDAppDelegate::CellFontColor2().value_or(TimelineAppServices::CellFontColor2());
  }
  platform::graphics::Color CellSep() const override {
    return VeltrinHDAppDelegate::CellSep().value_or(TimelineAppServices::CellSep());
  }
  platform::graphics::Color loadingmoreColor() const override {
    return VeltrinHDAppDelegate::loadingmoreColor().value_or(TimelineAppServices::loadingmoreColor());
  }
  std::string CellBackGround() const override {
    std::string name = VeltrinHDAppDelegate::CellBackGround();
    return name.empty() ? TimelineAppServices::CellBackGround() : name;
  }
  std::string timeZoneName() const override {
    // Read from the settings at each call, so a newly chosen zone needs no notice to this adapter.
    std::string name = UserDefaults::standardUserDefaults().stringForKey(SettingsKeys::timeZoneName);
    return name.empty() ? TimelineAppServices::timeZoneName() : name;
  }
  void showNotification(const std::string& text, platform::ui::View& over) override {
    VeltrinHDAppDelegate::showNotification(text, &over);
  }
  void hideNotification(platform::ui::View& over) override { VeltrinHDAppDelegate::hideNotification(&over); }
  void playSound() override { owner_.playSound(); }
  void resetTimer() override { owner_.resetTimer(); }
  void openComposer(platform::ui::ViewController& from) override { owner_.composeServices_->openComposer(from); }
  Screen makeDrafts(DraftChoice picked) override { return owner_.composeServices_->makeDraftsList(std::move(picked)); }
  Screen makeDraftComposer(const std::shared_ptr<MyDraft>& draft) override {
    return ComposeServices::makeDraftComposer(draft);
  }
  void openAccounts(platform::ui::ViewController& from) override {
    from.presentModalViewController(ShellScreens::current().makeAccounts(), true);
  }
  void openSettings(platform::ui::ViewController& from) override { SettingsPopover::toggle(settingsPopover_, from); }
  void openProfile(platform::ui::ViewController& from, const std::shared_ptr<UserAccount>& user, bool own) override {
    // Without a user record nothing opens; makeProfile answers the same case with a null screen.
    if (!user) return;
    // Another user's profile shows the record the status built at once, with the opener as its delegate.
    auto screen = own ? ShellScreens::current().makeMyProfileLarge(user)
                      : ShellScreens::current().makeProfileOfUser(user, from.weak_from_this());
    // The profile pushes its lists and editor, so it stands in a navigation controller, as a form sheet.
    auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
    navigation->setModalPresentationStyle(ViewController::FormSheet);
    from.presentModalViewController(navigation, true);
  }
  Screen makeProfile(const std::shared_ptr<UserAccount>& user, std::weak_ptr<void> opener) override {
    return user ? ShellScreens::current().makeProfileOfUser(user, std::move(opener)) : nullptr;
  }
  Screen makeProfileNamed(const std::string& name) override { return ShellScreens::current().makeProfileLarge(name); }
  Screen makeMyProfile(const std::shared_ptr<UserAccount>& account) override {
    return ShellScreens::current().makeMyProfileLarge(account);
  }
  Screen makeBrowser(const std::string& url) override { return ShellScreens::current().makeWebView(url); }
  Screen makeComposer(ComposeKind kind, const std::shared_ptr<MyStatus>& status, ViewController& opener) override {
    // Null when there is no status to write about, so the caller has to test the screen it gets.
    if (!status) return nullptr;
    auto composer = StatusComposer::make(kind, ComposeStatus::from(*status));
    // A screen that refreshes after a post (home, mentions, favourites) hears of the post; others open the
    // composer without a delegate.
    if (composer) composer->setDelegate(std::dynamic_pointer_cast<ComposeViewDelegate>(opener.shared_from_this()));
    return composer;
  }
  Screen makeComposer(ComposeKind kind, const std::shared_ptr<SearchItem>& result) override {
    return result ? StatusComposer::make(kind, ComposeStatus::from(*result), true) : nullptr;
  }
  // The conversation popover's content; a status tapped in it goes back to the opener.
  Screen makeConversation(const std::shared_ptr<MyStatus>& status,
                          std::function<void(const std::shared_ptr<MyStatus>&)> chosen) override {
    if (!status) return nullptr;
    return ShellScreens::current().makeConversation(status, [chosen](const std::shared_ptr<StatusRecord>& picked) {
      // The chain holds the opened status and the statuses it fetched, all MyStatus.
      if (auto mine = std::dynamic_pointer_cast<MyStatus>(picked); mine && chosen) chosen(mine);
    });
  }
  Screen makeMap(const std::string& place) override { return ShellScreens::current().makeNearbyMap(place); }
  Screen makeImagePreview(const std::string& url,
                          std::function<void(const platform::graphics::Image*)> emailPhoto) override {
    auto viewer = std::make_shared<ImagePreviewViewController>();
    viewer->setImageURL(url);
    // Held in a member so that the callback outlives this call; opening another viewer replaces
    // it.
    photoMail_ = std::make_shared<PhotoMail>(std::move(emailPhoto));
    viewer->setDelegate(photoMail_);
    return viewer;
  }
  // With three tabs or fewer the selection stays and tabScreen(3) is null, so the search is
  // dropped. Otherwise the tab is brought forward before it gets the term.
  void searchTag(const std::string& term) override {
    if (owner_.tabBarController_ && owner_.tabBarController_->viewControllers().size() > 3)
      owner_.tabBarController_->setSelectedIndex(3);
    if (TabScreen* search = owner_.tabScreen(3)) search->updateSearch(term);
  }
  int ReadLaterMenu() const override { return owner_.ReadLaterMenu; }
  // The photo viewer's "Email Image" reaches the pane that opened the last viewer.
  struct PhotoMail : ImagePreviewDelegate {
    explicit PhotoMail(std::function<void(const platform::graphics::Image*)> mail) : mail(std::move(mail)) {}
    void emailPhoto(const platform::graphics::Image& image) override {
      // The receiver gets a pointer to the viewer's own image, not a copy, and must copy what it
      // wants to keep.
      if (mail) mail(&image);
    }
    std::function<void(const platform::graphics::Image*)> mail;
  };
  std::shared_ptr<PhotoMail> photoMail_;
  platform::graphics::Color navBarTintColor() const override {
    return VeltrinHDAppDelegate::navBarTintColor().value_or(TimelineAppServices::navBarTintColor());
  }

 private:
  VeltrinHDAppDelegate& owner_;
  std::shared_ptr<platform::ui::Popover> settingsPopover_;
};

const std::vector<std::string>& VeltrinHDAppDelegate::launchSchemes() {
  // Entries are in lower case and end in "://", because handleLaunchURL compares them with the
  // address's scheme plus those three characters. The sign-in's scheme is left out and has its own
  // check there.
  static const std::vector<std::string> schemes = {"veltrin://", "veltrincompose://", "veltrintweet://",
                                                   "veltrinmention://", "veltrindm://"};
  return schemes;
}

// The adapters receive the delegate while it is still being built; the lower layers reach them
// only after installServices has registered them.
VeltrinHDAppDelegate::VeltrinHDAppDelegate()
    : apiServices_(std::make_unique<ApiServices>(*this)),
      modelServices_(std::make_unique<ModelServices>(*this)),
      storeServices_(std::make_unique<StoreServices>(*this)),
      mediaServices_(std::make_unique<MediaServices>(*this)),
      timelineServices_(std::make_unique<TimelineServices>(*this)),
      detailServices_(std::make_unique<DetailServices>(*this)),
      variantsServices_(std::make_unique<VariantsServices>(*this)),
      listsServices_(std::make_unique<ListsServices>(*this)),
      searchServices_(std::make_unique<SearchServices>(*this)),
      composeServices_(std::make_unique<ComposeServices>(*this)),
      profileServices_(std::make_unique<ProfileServices>(*this)) {}

// The body runs before the members are destroyed, so the layers lose their pointers to the
// adapters while the adapters still exist.
VeltrinHDAppDelegate::~VeltrinHDAppDelegate() {
  if (updateTweetsTimer_) updateTweetsTimer_->invalidate();
  if (topClick_ != 0) platform::ui::SystemSound::disposeSystemSoundID(topClick_);
  uninstallServices();
}

// Null when the application has no delegate or one of another class, so callers that may run in
// such a setting test it.
VeltrinHDAppDelegate* VeltrinHDAppDelegate::getDelegate() {
  return dynamic_cast<VeltrinHDAppDelegate*>(platform::ui::Application::shared().delegate());
}

// The layers are given plain pointers while the adapters stay owned by this object, which is why
// uninstallServices has to run before it goes.
void VeltrinHDAppDelegate::installServices() {
  AppShellServices::setDelegate(apiServices_.get());
  ModelAppServices::setDelegate(modelServices_.get());
  StoreAppServices::setDelegate(storeServices_.get());
  MediaAppServices::setDelegate(mediaServices_.get());
  TimelineAppServices::setDelegate(timelineServices_.get());
  DetailAppServices::setDelegate(detailServices_.get());
  VariantsAppServices::setDelegate(variantsServices_.get());
  ListsAppServices::setDelegate(listsServices_.get());
  SearchAppServices::setDelegate(searchServices_.get());
  ComposeAppServices::setDelegate(composeServices_.get());
  ProfileAppServices::setDelegate(profileServices_.get());
}

// Clears a registration only where it still points at this object's adapter; one that another
// delegate has installed since then is left in place.
void VeltrinHDAppDelegate::uninstallServices() {
  if (AppShellServices::getDelegate() == apiServices_.get()) AppShellServices::setDelegate(nullptr);
  if (ModelAppServices::getDelegate() == modelServices_.get()) ModelAppServices::setDelegate(nullptr);
  if (StoreAppServices::getDelegate() == storeServices_.get()) StoreAppServices::setDelegate(nullptr);
  if (MediaAppServices::getDelegate() == mediaServices_.get()) MediaAppServices::setDelegate(nullptr);
  if (TimelineAppServices::getDelegate() == timelineServices_.get()) TimelineAppServices::setDelegate(nullptr);
  if (DetailAppServices::getDelegate() == detailServices_.get()) DetailAppServices::setDelegate(nullptr);
  if (VariantsAppServices::getDelegate() == variantsServices_.get()) VariantsAppServices::setDelegate(nullptr);
  if (ListsAppServices::getDelegate() == listsServices_.get()) ListsAppServices::setDelegate(nullptr);
  if (SearchAppServices::getDelegate() == searchServices_.get()) SearchAppServices::setDelegate(nullptr);
  if (ComposeAppServices::getDelegate() == composeServices_.get()) ComposeAppServices::setDelegate(nullptr);
  if (ProfileAppServices::getDelegate() == profileServices_.get()) ProfileAppServices::setDelegate(nullptr);
}

void VeltrinHDAppDelegate::setTabBarController(std::shared_ptr<platform::ui::TabBarController> controller) {
  tabBarController_ = std::move(controller);
}

// Null for a missing tab bar, an index out of range or a screen that is no TabScreen, so callers
// need only test the result. With four screens, 4 and -1 both give null.
TabScreen* VeltrinHDAppDelegate::tabScreen(int index) const {
  if (!tabBarController_) return nullptr;
  const auto& screens = tabBarController_->viewControllers();
  if (index < 0 || index >= static_cast<int>(screens.size())) return nullptr;
  return dynamic_cast<TabScreen*>(screens[index].get());
}

void VeltrinHDAppDelegate::presentModal(const std::shared_ptr<ViewController>& screen, int style, bool animated) {
  // Tested before the popovers are closed, so a call that can present nothing leaves them up.
  if (!screen || !tabBarController_) return;
  // A sheet opened from a popover (the settings' rows) closes it, as a tap outside would: left up under the
  // sheet, it would take the sheet's first tap for its own closing. Its delegate hears of it.
  platform::ui::Popover::dismissAllVisible(true);
  screen->setModalPresentationStyle(style);
  tabBarController_->presentModalViewController(screen, animated);
}

bool VeltrinHDAppDelegate::didFinishLaunching(platform::ui::Application&, const platform::ui::LaunchOptions& options) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // Comes before the accounts are read: the store layer reaches accountsInfo_ and the other lists
  // through these adapters.
  installServices();
  holdLaunchNotices();
  accountViewControllerRef_.reset();
  // Counts as no accounts until checkAccounts has found one.
  noAccountsSet_ = true;
  tapCount_ = 0;

  int orientation = tabBarController_ ? tabBarController_->interfaceOrientation() : 1;
  // Orientations 3 and 4 are the landscape ones and set the flag to 1. Without a tab bar the 1
  // chosen above gives 0.
  setcurrentOrientation(orientation == 3 || orientation == 4 ? 1 : 0);
  attachedMovies_.clear();
  attachedImages_.clear();

  std::string zoneName = defaults.stringForKey(SettingsKeys::timeZoneName);
  // Three cases follow: with no stored name the system's zone is stored and used, a known name is
  // used, and a name the zone lookup does not know leaves the default zone as it is.
  auto zone = zoneName.empty() ? std::nullopt : platform::foundation::TimeZone::named(zoneName);
  if (zoneName.empty()) {
    platform::foundation::TimeZone system = platform::foundation::TimeZone::system();
    defaults.setObject(system.name(), SettingsKeys::timeZoneName);
    platform::foundation::TimeZone::setDefault(system);
  } else if (zone) {
    platform::foundation::TimeZone::setDefault(*zone);
  }

  initPrefs();
  long long saved = defaults.integerForKey(SettingsKeys::savedAccount);
  // The range is tested before narrowing: a stored 3000000000 becomes -1, which checkAccounts then
  // replaces with 0.
  savedAccount_ = saved < INT_MIN || saved > INT_MAX ? -1 : static_cast<int>(saved);
  accountLoaded_ = false;
  accountsNeedReloading_ = true;

  if (!dbHandler_) dbHandler_ = std::make_shared<DBHandlerUpdate>();
  // The stored rows are appended to these lists later, so anything left from before would stay in
  // front of them.
  statuses_.clear();
  favorites_.clear();
  mentions_.clear();
  activeAccountFaves_.clear();
  activeAccountDMs_.clear();
  activeAccountDMsSent_.clear();
  DMsReadOrNot_.clear();
  imageStore_.clear();
  accountsInfo_.clear();
  savedSearches_.clear();
  savedSearchesIDs_.clear();
  userLists_.clear();
  trends_.clear();
  if (activeUserLists_) activeUserLists_->clear();
  activeUsername_.reset();
  activePassword_.clear();
  activeUser_.reset();
  putUrls_.clear();
  videosToUpload_.clear();
  videoParser_.reset();
  activeAccount = 0;

  // An id of 0 means no sound is loaded; the destructor relies on the same rule.
  if (topClick_ == 0) {
    std::string soundPath = platform::foundation::Paths::resourcesDirectory() + "/" + kSoundName;
    platform::ui::SystemSound::createSystemSoundID(soundPath, topClick_);
  }
  didSendNewTweet_ = false;
  timerPassed_ = false;
  updateTweetsTimer_.reset();

  auto tabView = tabBarController_ ? tabBarController_->view() : nullptr;
  if (tabView) {
    // The tabs stay hidden while the accounts are checked; each of the four branches below calls
    // showTabs once.
    tabView->setHidden(true);
    if (window_) platform::ui::ViewController::setRootViewController(*window_, tabBarController_);
  }
  auto showTabs = [&] {
    if (tabView) tabView->setHidden(false);
    if (window_) window_->makeKeyAndVisible();
  };

  const AccountsCheck stored = checkAccounts();
  if (stored != AccountsCheck::Read) {
    // The person hears why no account is active. A damaged file is kept aside and the start goes on as
    // with no account, from the first sign-in once the alert is read; a file held elsewhere is not
    // taken for none, nor is a damaged one no new file could replace (a sign-in could be stored in neither).
    showTabs();
    const bool keptAside = stored == AccountsCheck::KeptAside;
    // Left at 0, this setting would make the next start treat the stored accounts as unverified
    // and ask for every sign-in again.
    if (keptAside) defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    // Only a file kept aside gives the alert a delegate, whose dismissal then leads to the first
    // sign-in. In the other cases closing the alert starts nothing.
    auto alert = std::make_shared<platform::ui::AlertView>(
        kAccountsUnreadableTitle,
        stored == AccountsCheck::NoNewFile ? kAccountsNoNewFileMessage : kAccountsUnreadableMessage,
        keptAside ? sharedAs<VeltrinHDAppDelegate>() : std::weak_ptr<platform::ui::AlertViewDelegate>(), "OK",
        std::vector<std::string>{});
    if (keptAside) accountsKeptAsideAlert_ = alert;
    alert->show();
  } else if (noAccountsSet_) {
    defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    presentFirstSignIn();
    showTabs();
  } else if (defaults.integerForKey(SettingsKeys::firstLaunchAfterOAuthStuff) == 0) {
    showTabs();
    // Accounts "ann" and "bob" are stored as ann = 0 and bob = 0.
    platform::foundation::Dictionary unverified;
    for (const auto& account : accountsInfo_) unverified.append(account->username().text(), 0);
    defaults.setObject(Value(std::move(unverified)), SettingsKeys::accUnver);
    defaults.synchronize();
    // Stored accounts must sign in again: none is active until they have.
    activeUser_.reset();
    presentModal(ShellScreens::current().makeAccounts(), platform::ui::ViewController::FullScreen, true);
  } else {
    // activeUser_ is set here: checkAccounts answers Read with noAccountsSet_ false only after
    // choosing an account.
    std::string name = activeUser_->username().text();
    activeUsername_ = name;
    recentDataBelongsTo_ = name;
    activePassword_ = activeUser_->password().text();
    myMentionString_ = "@" + name;
    showTabs();
    // Has to finish before the home tab's first load, which works on the rows it puts in place.
    initializeSelectedAccount();
    if (TabScreen* home = tabScreen(0)) home->initializeFirstLoad();
  }

  // Modes from kRefreshOff upwards mean no automatic refresh, here and in doneLoadingDBInfo.
  if (refreshMode < kRefreshOff) {
    autoRefresh();
    scheduleRefreshTimerIfStopped();
  }

  // A stored -4 becomes 0 and a value too large becomes the last tab. The selection below is also
  // held to the screens present: 4 with three screens selects 2, while the member keeps 4.
  lastTabBarVisited_ = static_cast<int>(std::clamp<long long>(defaults.integerForKey(SettingsKeys::lastTabBarVisited),
                                                               0, kTabCount - 1));
  if (tabBarController_ && !tabBarController_->viewControllers().empty()) {
    tabBarController_->setSelectedIndex(
        std::min(lastTabBarVisited_, static_cast<int>(tabBarController_->viewControllers().size()) - 1));
    // The tab shown from the start has its screen from the start: its launch request's failure may land
    // before the window's first layout, and says why over that screen.
    if (auto selected = tabBarController_->selectedViewController()) selected->view();
  }

  // Runs after the account check, whose result it needs, and before openLaunchTab, which holds
  // back when this has put up a composer.
  if (options.url) handleLaunchURL(*options.url);
  openLaunchTab();
  if (!options.empty() && !options.url) return true;
  defaults.synchronize();
  return true;
}

void VeltrinHDAppDelegate::openLaunchTab() {
  // Nothing opens over the accounts screen, a composer of a launch URL, or with no account to list from.
  if (noAccountsSet_ || !activeUser_ || !tabBarController_ || tabBarController_->modalViewController()) return;
  // Only a lists tab is told of the launch here; a selected screen of another kind, or one that is
  // no TabScreen, is left alone.
  auto* tab = dynamic_cast<TabScreen*>(tabBarController_->selectedViewController().get());
  if (tab && tab->tabKind() == TabScreen::Kind::Lists) tab->firstLaunch();
}

// Accepts the address as the constant spells it and wholly in lower case. Comparing only the start
// leaves room for the query that carries the token and verifier.
bool VeltrinHDAppDelegate::isSignInCallback(std::string_view text) {
  const std::string_view callback = TwitterLoginPopup::kCallbackURL;
  return text.starts_with(callback) || text.starts_with(platform::net::ascii::lowercase(callback));
}

bool VeltrinHDAppDelegate::handleHandedOverURL(platform::ui::Application& application,
                                               const platform::foundation::URL& url) {
  // Must come before the ordinary routing, which turns everything away while there are no
  // accounts, and that is just when a first sign-in waits for its callback.
  if (isSignInCallback(url.absoluteString())) return handleOpenURL(application, url);
  // A later start's URL is routed as the program's own launch URL would have been.
  handleLaunchURL(url);
  return true;
}

// Returns whether the address was taken up. With no accounts nothing is, since a composer or a tab
// would have no account to work for.
bool VeltrinHDAppDelegate::handleLaunchURL(const platform::foundation::URL& url) {
  const std::string& text = url.absoluteString();
  if (noAccountsSet_) return false;
  // The program's own by the scheme the address starts with, in any letter case; a web address that holds
  // one of them further on is a web address.
  const std::string scheme = LinkAddress::schemeOf(text);
  const auto own = std::find(launchSchemes().begin(), launchSchemes().end(), scheme + "://");
  if (own == launchSchemes().end()) {
    // The sign-in's scheme asks nothing but the sign-in; any other address opens as a link would.
    if (scheme == LinkAddress::schemeOf(TwitterLoginPopup::kCallbackURL)) return false;
    showURL(text, 0);
    return true;
  }
  // "veltrin://" alone asks nothing.
  if (text.size() <= 10) return false;
  if (*own == "veltrin://" || *own == "veltrincompose://") {
    std::string_view rest = std::string_view(text).substr(scheme.size() + 1);
    if (rest.starts_with("//")) rest.remove_prefix(2);
    // Escapes that do not decode to UTF-8 give the composer no text.
    std::string initial = platform::foundation::text::replacePercentEscapes(rest).value_or("");
    presentModal(ShellScreens::current().makeComposer(initial), platform::ui::ViewController::PageSheet, false);
  } else if (tabBarController_) {
    tabBarController_->setSelectedIndex(*own == "veltrintweet://" ? 0 : *own == "veltrinmention://" ? 1 : 2);
  }
  return true;
}

// Read means the file could be read, not that it holds an account; noAccountsSet_ tells the two
// apart. In every other outcome noAccountsSet_ is true and activeUser_ is not set here.
VeltrinHDAppDelegate::AccountsCheck VeltrinHDAppDelegate::checkAccounts() {
  platform::foundation::Error unreadable;
  if (dbHandler_) dbHandler_->getAccounts(&unreadable);
  if (unreadable.code != 0) {
    noAccountsSet_ = true;
    // Only damage leads to the file being moved. After any other error it may be sound, so it
    // stays where it is.
    if (unreadable.code != DBHandlerUpdate::kDamaged) return AccountsCheck::Held;
    // Kept aside with its drafts' attachments, nothing of it is lost and a sign-in stores into a new file.
    using Outcome = DBHandlerUpdate::KeptAccountsFile::Outcome;
    switch (dbHandler_->keepAccountsFileAside().outcome) {
      case Outcome::Kept:
        return AccountsCheck::KeptAside;
      case Outcome::NoNewFile:
        return AccountsCheck::NoNewFile;
      case Outcome::NotMoved:
        return AccountsCheck::Held;
      case Outcome::NotNeeded:
        // Another start kept it aside first: the new file it made is read as any.
        accountsInfo_.clear();
        // Cleared so that the code of the first read cannot be taken for a failure of the second.
        unreadable = {};
        dbHandler_->getAccounts(&unreadable);
        // A second failure is not followed by another try at moving the file; the start reports it
        // as held.
        if (unreadable.code != 0) return AccountsCheck::Held;
        // Leaves the switch for the ordinary path below, which looks at the accounts of the new
        // file.
        break;
    }
  }
  if (accountsInfo_.empty()) {
    noAccountsSet_ = true;
    return AccountsCheck::Read;
  }
  noAccountsSet_ = false;
  // A saved index of 3 with two accounts, or the -1 of an unusable setting, becomes 0, and the
  // setting is corrected with it.
  if (savedAccount_ < 0 || static_cast<std::size_t>(savedAccount_) >= accountsInfo_.size()) {
    // Screens index the accounts with savedAccount: keep it pointing at the account made active.
    savedAccount_ = 0;
    UserDefaults::standardUserDefaults().setInteger(0, SettingsKeys::savedAccount);
  }
  activeUser_ = accountsInfo_[savedAccount_];
  return AccountsCheck::Read;
}

void VeltrinHDAppDelegate::presentFirstSignIn() {
  presentModal(ShellScreens::current().makeAccounts(), platform::ui::ViewController::FullScreen, true);
}

void VeltrinHDAppDelegate::alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int) {
  // Alerts are told apart by identity. Once the remembered one is gone or dealt with, lock() gives
  // null, which matches no alert.
  if (&alert != accountsKeptAsideAlert_.lock().get()) return;
  accountsKeptAsideAlert_.reset();
  // An account may have been added or another sheet opened while the alert was up; the sign-in is
  // then not put over it.
  if (noAccountsSet_ && tabBarController_ && !tabBarController_->modalViewController()) presentFirstSignIn();
}

void VeltrinHDAppDelegate::initializeSelectedAccount() {
  if (!activeUser_ || !dbHandler_) return;
  std::string name = activeUser_->username().text();
  // The home list decodes and its rows are measured on another core, the mentions on a third, while the
  // window's toolkit starts on this one (each a good part of the time before the first frame); the home
  // list's first load then finds every row's height. All are in place before this returns.
  auto home = std::async(std::launch::async, [handler = dbHandler_, name,
                                               prepare = TimeLineView::storedRowsPreparation(getCurrentOrientation(), split)] {
    TimelineList rows = handler->loadStoredTweets(name);
    prepare(rows);
    return rows;
  });
  auto mentions = std::async(std::launch::async, [handler = dbHandler_, name] { return handler->loadStoredMentions(name); });
  // Runs while both loads are under way, and before either is waited for. The exchange empties the
  // member first, so the work is done once even if this method is called again.
  if (auto work = std::exchange(besideStoredLoads_, nullptr)) work();
  // Moves the rows to the end of the list and keeps what it already holds.
  auto append = [](TimelineList& list, TimelineList loaded) {
    list.insert(list.end(), std::make_move_iterator(loaded.begin()), std::make_move_iterator(loaded.end()));
  };
  // get() waits for each load and passes on an exception it threw. The shared lists are touched
  // only after both have finished, and only on this thread.
  TimelineList homeRows = home.get(), mentionRows = mentions.get();
  if (StoreAppServices* delegate = StoreAppServices::getDelegate()) {
    append(delegate->statuses(), std::move(homeRows));
    append(delegate->mentions(), std::move(mentionRows));
  }
  // The messages are read here, one after the other, once the two parallel loads are done.
  dbHandler_->getStoredDMs(name);
  dbHandler_->getStoredDMsSent(name);
  accountLoaded_ = true;
  recentDataBelongsTo_ = name;
}

// Without an account or a handler it returns at once and done is never called. Otherwise done runs
// on the main thread after the lists are in place, unless the delegate has gone by then.
void VeltrinHDAppDelegate::initThread(std::function<void()> done) {
  if (!activeUser_ || !dbHandler_) return;
  std::string name = activeUser_->username().text();
  recentDataBelongsTo_ = name;
  std::shared_ptr<DBHandlerUpdate> handler = dbHandler_;
  // Locked only in the main-thread part, so the worker never holds the last reference and the
  // delegate is not destroyed on that thread.
  std::weak_ptr<VeltrinHDAppDelegate> weakSelf = sharedAs<VeltrinHDAppDelegate>();
  platform::foundation::Thread::detach([handler, name, weakSelf, done = std::move(done)] {
    // New lists are filled here and swapped in on the main thread: the shared ones are never touched
    // from this thread.
    auto tweets = std::make_shared<TimelineList>(handler->loadStoredTweets(name));
    auto mentions = std::make_shared<TimelineList>(handler->loadStoredMentions(name));
    auto received = std::make_shared<DBHandlerUpdate::StoredMessages>(handler->loadStoredDMs(name));
    auto sent = std::make_shared<DBHandlerUpdate::StoredMessages>(handler->loadStoredDMsSent(name));
    platform::foundation::RunLoop::performOnMain(
        [weakSelf, tweets, mentions, received, sent, name, done] {
          auto self = weakSelf.lock();
          if (!self) return;
          // Assignment replaces each list whole, so rows of the account shown before do not
          // remain, unlike the appending in initializeSelectedAccount.
          self->statuses_ = std::move(*tweets);
          self->mentions_ = std::move(*mentions);
          self->activeAccountDMs_ = std::move(received->messages);
          self->DMsReadOrNot_ = std::move(received->readFlags);
          self->activeAccountDMsSent_ = std::move(sent->messages);
          // The flags follow the received messages first and the sent ones after them, the latter
          // all 0: three received with three flags and two sent make five, the last two 0.
          self->DMsReadOrNot_.insert(self->DMsReadOrNot_.end(), self->activeAccountDMsSent_.size(), 0);
          self->accountLoaded_ = true;
          // Comes before done, so the caller's step finds the home tab's first load already begun.
          self->doneLoadingDBInfo();
          if (done) done();
        },
        false);
  });
}

// Does for a background load what the end of the launch does for a direct one: the home tab's
// first load, then the refresh and its timer.
void VeltrinHDAppDelegate::doneLoadingDBInfo() {
  if (TabScreen* home = tabScreen(0)) home->initializeFirstLoad();
  if (refreshMode < kRefreshOff) {
    autoRefresh();
    scheduleRefreshTimerIfStopped();
  }
}

void VeltrinHDAppDelegate::firstLoad() {
  if (!tabBarController_) return;
  if (auto view = tabBarController_->view()) view->setHidden(false);
  if (window_) window_->makeKeyAndVisible();
  const auto& screens = tabBarController_->viewControllers();
  // Asking for view() makes these screens build their views now and not when first selected. An
  // index past the end is skipped: with five screens 5 is left out.
  for (int index : {0, 1, 2, 5}) {
    if (index < static_cast<int>(screens.size())) screens[index]->view();
  }
}

}  // namespace veltrin
