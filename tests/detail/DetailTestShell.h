/*
 * One object answers for the whole application while a detail screen is tested. The constructor
 * registers it with three service interfaces and its api member with a fourth, after which calls
 * from the screens arrive here. Questions are answered from public fields that a test sets first,
 * while requests are recorded in vectors or kept as callbacks for the test to run. Screens are
 * recorded and not shown. The destructor sets all four registrations to null, so two of these must
 * not overlap: the later one takes over, and whichever goes first disconnects both.
 */
#pragma once
// A recording stand-in for the application shell as the detail screens see it: the active account, the
// store's lists, the badge, the notice panel, the cache handler, conversation deletion and the screens
// presented. Installed for the life of the object.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/AppShellServices.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/store/UserAccount.h"
#include "platform/ui/ViewController.h"
#include "support/NoticePanelRecorder.h"

namespace veltrin::testing {

// The lists are handed out by reference, so what the code under test changes is what the test
// reads. Several interfaces share the same fields, which keeps their answers in agreement.
class DetailTestShell : public DetailAppServices,
                        public StoreAppServices,
                        public ModelAppServices,
                        public NoticePanelRecorder {
 public:
  DetailTestShell() {
    DetailAppServices::setDelegate(this);
    StoreAppServices::setDelegate(this);
    ModelAppServices::setDelegate(this);
    AppShellServices::setDelegate(&api);
  }
  ~DetailTestShell() override {
    DetailAppServices::setDelegate(nullptr);
    StoreAppServices::setDelegate(nullptr);
    ModelAppServices::setDelegate(nullptr);
    AppShellServices::setDelegate(nullptr);
  }
  // A copy would not be registered itself, yet its destructor would clear the registrations of the
  // original.
  DetailTestShell(const DetailTestShell&) = delete;
  DetailTestShell& operator=(const DetailTestShell&) = delete;

  // DetailAppServices
  int badges() const override { return badgeSetting; }
  // Writes are counted apart from the text, so a test can tell a second write of the same badge
  // from none. An empty optional is stored as it comes.
  void setMessagesBadge(const std::optional<std::string>& text) override {
    badge = text;
    ++badgeWrites;
  }
  bool showNotice(platform::ui::View& over, const std::string& text) override { return putUpNotice(text, &over); }
  void hideNotice(platform::ui::View& over) override { takeDownNotice(&over); }
  // Null until a test fills db.
  DBHandlerUpdate* dbHandler() override { return db.get(); }
  // The deletion is left open until the test calls pendingDeletion. A second request adds its
  // entries to the record but replaces the callback of the first.
  void deleteConversation(const std::vector<Value>& entries, DeletionDone done) override {
    deletedConversations.push_back(entries);
    pendingDeletion = std::move(done);
  }
  // The presenting controller is ignored, so it gains no modal screen. The record shares ownership
  // and keeps the screen alive for later checks.
  void presentModal(platform::ui::ViewController&, std::shared_ptr<platform::ui::ViewController> screen) override {
    presented.push_back(std::move(screen));
  }
  // The composer returned is a blank controller. Recipients accumulate, but the refresh callback
  // of the latest composer replaces the one before.
  std::shared_ptr<platform::ui::ViewController> makeDirectMessageComposer(const std::string& screenName,
                                                                          std::function<void()> refresh) override {
    composerRecipients.push_back(screenName);
    composerRefresh = std::move(refresh);
    return std::make_shared<platform::ui::ViewController>();
  }

  Screen makeStatusComposer(const std::shared_ptr<StatusRecord>& status, ComposeMode mode) override {
    composed.push_back({mode, status});
    return std::make_shared<platform::ui::ViewController>();
  }
  Screen makeProfile(const std::string& screenName) override { return opened("profile " + screenName); }
  Screen makeProfileOfUser(const std::shared_ptr<UserAccount>& user, std::weak_ptr<void>) override {
    profileUsers.push_back(user);
    return opened("profile of " + user->username().text());
  }
  Screen makeComposer() override { return opened("composer"); }
  Screen makeSearchResults(const std::string& term) override { return opened("search " + term); }
  Screen makeMap(const std::string& location) override { return opened("map " + location); }
  // The answer comes before this call returns, with whatever translationAnswer holds. Unless a
  // test sets it, that is an empty optional.
  void translate(const std::string& text, const std::string& language, TranslationDone done) override {
    translations.push_back({text, language});
    if (done) done(translationAnswer);
  }
  int readLaterMenu() const override { return readLaterMenuSetting; }
  int rotateMode() const override { return rotateModeSetting; }
  void setcurrentOrientation(int orientation) override { recordedOrientations.push_back(orientation); }
  std::optional<platform::graphics::Color> navBarTintColor() const override { return barTint; }
  platform::graphics::Color CellFontColor() const override {
    return theme == 1 ? platform::graphics::Color(0.15, 0.12, 0.1) : platform::graphics::Color(0.8, 0.75, 0.7);
  }
  platform::graphics::Color CellSep() const override { return platform::graphics::Color(0.3, 0.3, 0.35); }

  // StoreAppServices and ModelAppServices
  std::optional<std::string> activeUsername() const override { return username; }
  AccountList& accountsInfo() override { return accounts; }
  TimelineList& statuses() override { return timeline; }
  TimelineList& mentions() override { return mentionList; }
  TimelineList& favorites() override { return favoriteList; }
  MessageList& activeAccountDMs() override { return received; }
  MessageList& activeAccountDMsSent() override { return sent; }
  std::vector<int>& DMsReadOrNot() override { return readFlags; }
  ImageStore& imageStore() override { return images; }
  int theTheme() const override { return theme; }

  // The signed-in account as the service client sees it.
  struct Api : AppShellServices {
    std::optional<ActiveAccount> activeUser() const override { return account; }
    // This interface returns a plain string where the store's function of the same name returns an
    // optional. One class cannot override both, which is why the account sits in an object of its
    // own. Its username starts empty and does not follow the shell's "me", so a test that needs it
    // sets it separately.
    std::string activeUsername() const override { return username; }
    std::string activePassword() const override { return {}; }
    std::optional<ActiveAccount> account;
    std::string username;
  } api;

  std::string username = "me";
  int theme = 0;
  int badgeSetting = 0;
  std::optional<std::string> badge;
  int badgeWrites = 0;
  std::unique_ptr<DBHandlerUpdate> db;
  std::vector<std::vector<Value>> deletedConversations;
  DeletionDone pendingDeletion;
  std::vector<std::shared_ptr<platform::ui::ViewController>> presented;
  std::vector<std::string> composerRecipients;
  std::function<void()> composerRefresh;
  struct Composed {
    ComposeMode mode;
    std::shared_ptr<StatusRecord> status;
  };
  std::vector<Composed> composed;
  // The screens opened by name, each a plain controller titled with what was asked.
  std::vector<std::string> openedScreens;
  std::vector<std::shared_ptr<UserAccount>> profileUsers;
  std::vector<std::pair<std::string, std::string>> translations;
  std::optional<std::string> translationAnswer;
  int readLaterMenuSetting = 0;
  int rotateModeSetting = 0;
  std::vector<int> recordedOrientations;
  std::optional<platform::graphics::Color> barTint = platform::graphics::Color(0.25, 0.25, 0.28);

  // The title repeats the recorded text, so a screen found later can be matched to the request
  // that made it.
  Screen opened(const std::string& what) {
    openedScreens.push_back(what);
    auto screen = std::make_shared<platform::ui::ViewController>();
    screen->setTitle(what);
    return screen;
  }

  AccountList accounts;
  TimelineList timeline, mentionList, favoriteList;
  MessageList received, sent;
  // Goes with the received messages: the deletion test expects one flag fewer after a received
  // message is deleted.
  std::vector<int> readFlags;
  ImageStore images;
};

}  // namespace veltrin::testing
