/*
 * Fills a ShellScreens table with functions that build the program's screens and service clients,
 * so that callers reach them through the table. installScreenMakers() itself builds no screen: it
 * registers two interface files and stores the makers, and each screen is made when its maker is
 * called. Two adapters support them. ReadLaterClientPort turns a read-later service's answers into
 * calls on the shell's port delegate, and ThreadStatusRelay passes a tapped conversation row to a
 * callback.
 */
#include "Classes/shell/ScreenMakers.h"

#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/services/InstaPaperViewController.h"
#include "Classes/services/MiddleImagePreviewer.h"
#include "Classes/services/ReadItLaterViewController.h"
#include "Classes/services/ReadLaterClientDelegate.h"
#include "Classes/services/ReadLaterSaving.h"
#include "Classes/services/WebViewController.h"
#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/detail/RepliesViewController.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/compose/ComposeStatus.h"
#include "Classes/search/MapViewController.h"
#include "Classes/search/SearchResultsViewController.h"
#include "Classes/shell/ComposeServices.h"
#include "Classes/shell/StatusComposer.h"
#include "Classes/shell/TwitVidUploadPort.h"
#include "Classes/timeline/StatusTranslator.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/shell/HomeTabScreen.h"
#include "Classes/shell/MessagesTabScreen.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/ListsTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "Classes/shell/SearchTabScreen.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {
namespace {

// One read-later save as the shell's port sees it: the service's client reports back through it.
class ReadLaterClientPort : public ReadLaterPort,
                            public ReadLaterClientDelegate,
                            public std::enable_shared_from_this<ReadLaterClientPort> {
 public:
  ReadLaterClientPort(ReadLaterSaving::Service service, std::weak_ptr<ReadLaterPortDelegate> delegate)
      : service_(service), delegate_(std::move(delegate)) {}
  ~ReadLaterClientPort() override {
    // An empty cancel means there is no save to break off, so it is tested before each call.
    // Cancelling here keeps a save from outliving the port that would report it.
    if (save_.cancel) save_.cancel();
  }

  void saveLink(const std::string& link, const std::string& title) override {
    // A port carries one save at a time. The earlier one is cancelled before its handle is
    // overwritten, since nothing could cancel it afterwards.
    if (save_.cancel) save_.cancel();
    // The service is given a weak reference, so the port must be owned by a shared_ptr, as the
    // makers below arrange; otherwise weak_from_this() would be empty and no answer could come
    // back.
    save_ = ReadLaterSaving::start(service_, weak_from_this(), link, title);
  }

  // A port is made for a single service, but both services' answers are handled here, and all four
  // end in report().
  void instaPaperDidSucceed(const std::string& message) override { report(true, message); }
  void InstaPaperDidFail(const std::string& message) override { report(false, message); }
  void ReadItLaterDidSucceed(const std::string& message) override { report(true, message); }
  void ReadItLaterDidFail(const std::string& message) override { report(false, message); }

 private:
  void report(bool succeeded, const std::string& message) {
    // Cleared before the delegate is told, because the delegate may start another save from its
    // callback; clearing afterwards would wipe the new save's handle.
    save_ = {};
    // The locked reference keeps the delegate alive through the call. If it has already gone, the
    // answer is dropped.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (succeeded) {
      delegate->readLaterDidSucceed(*this, message);
    } else {
      delegate->readLaterDidFail(*this, message);
    }
  }

  ReadLaterSaving::Service service_;
  std::weak_ptr<ReadLaterPortDelegate> delegate_;
  ReadLaterSave save_;
};

// The conversation popover's delegate: hands a tapped row to the tab that opened it.
class ThreadStatusRelay : public ReplyChainDelegate {
 public:
  explicit ThreadStatusRelay(ShellScreens::StatusChoice chosen) : chosen_(std::move(chosen)) {}
  void setThreadStatus(const std::shared_ptr<StatusRecord>& status) override {
    // An empty callback or a null status is ignored, so the callback can count on a real status.
    if (chosen_ && status) chosen_(status);
  }

 private:
  ShellScreens::StatusChoice chosen_;
};

}  // namespace

void installScreenMakers(ShellScreens& screens) {
  // Done while the makers are installed, so the interface file is known by the time any of them
  // runs.
  TimeLineView::registerInterfaceFile();
  // The index is the tab's identity, and the order of these assignments does not matter: 0 is
  // home, 1 mentions, 2 messages, 3 search, 4 lists and 5 favorites.
  screens.tabs[0] = [] { return std::make_shared<HomeTabScreen>(); };
  screens.tabs[2] = [] { return std::make_shared<MessagesTabScreen>(); };
  screens.tweetDetail = [](const std::shared_ptr<StatusRecord>& status) -> ShellScreens::Screen {
    // The detail screen comes wrapped in its own navigation controller, so the caller receives the
    // controller and not the TweetViewController.
    return std::make_shared<platform::ui::NavigationController>(TweetViewController::initWithStatus(status));
  };
  screens.conversation = [](const std::shared_ptr<StatusRecord>& status,
                            ShellScreens::StatusChoice chosen) -> ShellScreens::Screen {
    if (!status) return nullptr;
    auto relay = std::make_shared<ThreadStatusRelay>(std::move(chosen));
    auto chain = std::make_shared<RepliesViewController>(status, relay);
    // The local pointer ends when this maker returns, so the chain is given the relay to keep as
    // well as to report to.
    chain->keepDelegate(relay);
    return chain;
  };
  screens.tabs[1] = [] { return std::make_shared<MentionsTabScreen>(); };
  screens.tabs[4] = [] { return std::make_shared<ListsTabScreen>(); };
  screens.tabs[5] = [] { return std::make_shared<FavoritesTabScreen>(); };
  SearchView::registerInterfaceFile();
  screens.tabs[3] = [] { return std::make_shared<SearchTabScreen>(); };
  screens.composer = [](const std::string& text) { return ComposeServices::makeComposer(text); };
  screens.drafts = [] { return ComposeServices::makeDrafts(); };
  screens.statusComposer = [](const std::shared_ptr<StatusRecord>& status,
                              DetailAppServices::ComposeMode mode) -> ShellScreens::Screen {
    // The status is dereferenced on the next line, so null has to be turned away first; the caller
    // then gets no screen.
    if (!status) return nullptr;
    return StatusComposer::make(mode, ComposeStatus::from(*status));
  };
  screens.directMessageComposer = [](const std::string& screenName, std::function<void()> sent) {
    return ComposeServices::makeDirectMessageComposer(screenName, std::move(sent));
  };
  screens.translator = [](const std::string& text, const std::string& language,
                          DetailAppServices::TranslationDone done) {
    // The request keeps itself until it answers, then goes once its own call has returned.
    auto running = std::make_shared<std::shared_ptr<StatusTranslator>>();
    *running = StatusTranslator::translateText(text, "", language,
                                               [running, done](std::optional<std::string> translated) {
                                                 // The holder owns the translator, whose callback
                                                 // owns the holder, so the reset on the next line is
                                                 // what breaks the circle. The translator goes to the
                                                 // run loop first: it is still running this callback,
                                                 // and dropping its last reference here would destroy
                                                 // it in the middle of its own call.
                                                 platform::foundation::RunLoop::current().releaseLater(*running);
                                                 running->reset();
                                                 if (done) done(translated);
                                               });
  };
  screens.searchResults = [](const std::string& term) -> ShellScreens::Screen {
    return SearchResultsViewController::initWithTerm(term);
  };
  screens.nearbyMap = [](const std::string& location) -> ShellScreens::Screen {
    auto map = std::make_shared<MapViewController>();
    map->theLocation = location;
    return map;
  };
  screens.webView = [](const std::string& url) -> ShellScreens::Screen {
    auto browser = std::make_shared<WebViewController>();
    browser->setUrl(url);
    return browser;
  };
  screens.middleImagePreviewer = [](const std::string& url, std::weak_ptr<void> opener) -> ShellScreens::Screen {
    auto viewer = std::make_shared<MiddleImagePreviewer>();
    viewer->setImageURL(url);
    // The opener arrives as an untyped weak reference, so this maker's signature names no delegate
    // class.
    viewer->setDelegate(std::move(opener));
    return viewer;
  };
  screens.profileLarge = [](const std::string& screenName) -> ShellScreens::Screen {
    return ProfileLarge::createWithUserName(screenName);
  };
  screens.profileOfUser = [](const std::shared_ptr<UserAccount>& user, std::weak_ptr<void> opener) -> ShellScreens::Screen {
    return ProfileLarge::createWithUserObject(user, std::move(opener));
  };
  screens.myProfileLarge = [](const std::shared_ptr<UserAccount>& account) -> ShellScreens::Screen {
    auto profile = MyProfileLarge::createWithUserObject(account);
    // This profile takes a second step after it is created, unlike the two ProfileLarge makers
    // above.
    profile->setProfileWithUser();
    return profile;
  };
  screens.instaPaperLogin = [] { return std::make_shared<InstaPaperViewController>(); };
  screens.readItLaterLogin = [] { return std::make_shared<ReadItLaterViewController>(); };
  screens.instaPaperClient = [](std::weak_ptr<ReadLaterPortDelegate> delegate) -> std::shared_ptr<ReadLaterPort> {
    // Both read-later makers build the same port class; only the service value tells them apart.
    return std::make_shared<ReadLaterClientPort>(ReadLaterSaving::InstaPaper, std::move(delegate));
  };
  screens.readItLaterClient = [](std::weak_ptr<ReadLaterPortDelegate> delegate) -> std::shared_ptr<ReadLaterPort> {
    return std::make_shared<ReadLaterClientPort>(ReadLaterSaving::ReadItLater, std::move(delegate));
  };
  screens.twitVidClient = [](std::weak_ptr<VideoUploadPortDelegate> delegate) -> std::shared_ptr<VideoUploadPort> {
    // Mind the names: twitVidClient is made for RenderService, and only realTwitVidClient below is
    // made for TwitVid.
    return std::make_shared<TwitVidUploadPort>(TwitVidUploadPort::RenderService, std::move(delegate));
  };
  screens.realTwitVidClient = [](std::weak_ptr<VideoUploadPortDelegate> delegate) -> std::shared_ptr<VideoUploadPort> {
    return std::make_shared<TwitVidUploadPort>(TwitVidUploadPort::TwitVid, std::move(delegate));
  };
  // Not a screen maker: it lets callers of the table reset the cells' theme without including the
  // cell class.
  screens.resetCellTheme = [] { FirstLastExampleTableViewCell::resetTheme(); };
}

}  // namespace veltrin
