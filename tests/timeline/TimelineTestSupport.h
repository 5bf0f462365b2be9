/*
 * Gives timeline tests a shell that answers a screen's questions from plain fields and records
 * what the screen asks it to open, play or present. The fixture joins that shell to scripted
 * replies, a virtual clock and a temporary home, so a test sets fields, calls load() and reads the
 * records afterwards. The shell and its store side share one status list and one image store, so
 * screen and cache work on the same objects. Builders make statuses as JSON text for replies or as
 * finished objects for the list. Two helpers place a screen or a single row in a window, which is
 * needed before rows count as drawn.
 */
#pragma once
// A recording shell for the timeline screens, replies scripted in-process, and the fixture that puts a
// screen on a real cache file in a temporary home under the virtual clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/SearchItem.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "api/FakeAppShell.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/ResetDefaults.h"
#include "timeline/ScriptedReplies.h"
#include "support/NoticePanelRecorder.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

// Declared ahead because the store side keeps a reference to the shell, while the shell holds the
// store side as a member.
class RecordingTimelineShell;

// The store's view of the recording shell: its account and lists.
class RecordingStoreSide : public StoreAppServices {
 public:
  // Keeps only a reference. The shell owns this object, so the reference stays valid for as long
  // as the object exists.
  explicit RecordingStoreSide(RecordingTimelineShell& shell) : shell_(shell) {}
  std::optional<std::string> activeUsername() const override;
  AccountList& accountsInfo() override { return accounts_; }
  TimelineList& statuses() override;
  TimelineList& mentions() override { return mentions_; }
  TimelineList& favorites() override { return favorites_; }
  MessageList& activeAccountDMs() override { return received_; }
  MessageList& activeAccountDMsSent() override { return sent_; }
  std::vector<int>& DMsReadOrNot() override { return readFlags_; }
  ImageStore& imageStore() override;

 private:
  RecordingTimelineShell& shell_;
  // These lists belong to the store side and start out empty; the statuses, images and user name
  // come from the shell.
  AccountList accounts_;
  TimelineList mentions_, favorites_;
  MessageList received_, sent_;
  std::vector<int> readFlags_;
};

// Implements the services that the timeline asks of the program. Settings are public fields which
// a test may change at any moment, and the next call sees the new value; actions only leave an
// entry in a counter or a list.
class RecordingTimelineShell : public TimelineAppServices, public NoticePanelRecorder {
 public:
  // The shell is the store's delegate too, as the program's is: the cache's favourite marks go to the
  // active account.
  RecordingTimelineShell() {
    TimelineAppServices::setDelegate(this);
    // The member is fully built before this body runs, so its address can be handed out here.
    StoreAppServices::setDelegate(&store_);
  }
  ~RecordingTimelineShell() override {
    TimelineAppServices::setDelegate(nullptr);
    // Clears the store's delegate only while it is still this shell's own, so one that was set by
    // someone else in the meantime stays in place.
    if (StoreAppServices::getDelegate() == &store_) StoreAppServices::setDelegate(nullptr);
  }
  // The delegates hold the address of this object and of its store side, so a copy would carry a
  // store side that refers to the first shell.
  RecordingTimelineShell(const RecordingTimelineShell&) = delete;
  RecordingTimelineShell& operator=(const RecordingTimelineShell&) = delete;

  TimelineList& statuses() override { return list; }
  ImageStore& imageStore() override { return images; }
  DBHandlerUpdate& dbHandler() override {
    // Created on first use, not with the shell. The fixture builds the shell before SetUp() has
    // run, and by waiting the cache is opened only after the data home has been set. After a reset
    // the next call makes a new handler.
    if (!db) db = std::make_unique<DBHandlerUpdate>();
    return *db;
  }
  std::string activeUsername() const override { return username; }
  std::shared_ptr<UserAccount> activeAccountRecord() const override { return account; }
  bool noAccountsSet() const override { return noAccounts; }
  int tweetsToLoad() const override { return pageSize; }
  int badges() const override { return badgeSetting; }
  int scrollToTop() const override { return scrollTop; }
  int split() const override { return splitSetting; }
  int theTheme() const override { return theme; }
  // The rows' look values of the chosen theme, as the shell keeps them.
  platform::graphics::Color CellFontColor() const override {
    // Only theme 1 gets the light look; every other number falls through to the dark values, here
    // and in the methods below.
    return theme == 1 ? platform::graphics::Color::fromRGBA(0.15, 0.15, 0.25) : platform::graphics::Color::fromWhite(0.85);
  }
  platform::graphics::Color CellFontColor2() const override {
    return theme == 1 ? platform::graphics::Color::fromRGBA(0.2, 0.2, 0.3) : platform::graphics::Color::fromRGBA(0.7, 0.7, 0.75);
  }
  platform::graphics::Color CellSep() const override {
    return theme == 1 ? platform::graphics::Color::fromWhite(0.878) : platform::graphics::Color::black();
  }
  std::string CellBackGround() const override { return theme == 1 ? "cellBack0.png" : "cellBackDark2.png"; }
  int showNameOption() const override { return nameOption; }
  int rotateMode() const override { return rotate; }
  int getCurrentOrientation() const override { return orientation; }
  // Writes the same field that getCurrentOrientation() returns, so a rotation handled by the
  // screen can be read from the shell and affects its next layout.
  void setOrientationFlag(int landscape) override { orientation = landscape; }
  std::string timeZoneName() const override { return zone; }
  void showNotification(const std::string& text, platform::ui::View&) override { putUpNotice(text); }
  void hideNotification(platform::ui::View&) override { takeDownNotice(); }
  void playSound() override { ++sounds; }
  void resetTimer() override { ++timerResets; }
  void openComposer(platform::ui::ViewController&) override { opened.push_back("composer"); }
  void openSettings(platform::ui::ViewController&) override { opened.push_back("settings"); }
  Screen makeDrafts(DraftChoice picked) override {
    opened.push_back("drafts");
    // Keeps the callback, so a test can act as the drafts screen and choose a draft later.
    draftPicked = std::move(picked);
    return placeholder("drafts");
  }
  void openAccounts(platform::ui::ViewController&) override { opened.push_back("accounts"); }
  void openProfile(platform::ui::ViewController&, const std::shared_ptr<UserAccount>& user, bool own) override {
    // A null account is recorded under an empty name, so opening a profile without a record does
    // not crash and can still be checked.
    profiles.push_back({user ? user->username().text() : std::string(), own});
  }
  // The screens the panes present, recorded by kind and argument ("composer:ReplyAll:20", "profile:bob").
  Screen record(const std::string& what) {
    // Every presented screen passes through here, so made holds them in the order they were asked
    // for. The caller gets a placeholder and never a real screen.
    made.push_back(what);
    return placeholder(what);
  }
  Screen makeComposer(ComposeKind kind, const std::shared_ptr<MyStatus>& status,
                      platform::ui::ViewController&) override {
    // The status is read without a check, so the caller must pass one that is not null.
    return record("composer:" + kindName(kind) + ":" + std::to_string(status->ID()));
  }
  Screen makeComposer(ComposeKind kind, const std::shared_ptr<SearchItem>& result) override;
  Screen makeProfile(const std::shared_ptr<UserAccount>& user, std::weak_ptr<void>) override {
    return record("profile:" + user->username().text() + ":" + user->name().text());
  }
  Screen makeProfileNamed(const std::string& name) override { return record("profileNamed:" + name); }
  Screen makeMyProfile(const std::shared_ptr<UserAccount>&) override { return record("myProfile"); }
  Screen makeConversation(const std::shared_ptr<MyStatus>& status,
                          std::function<void(const std::shared_ptr<MyStatus>&)> chosen) override {
    // Kept for the test to call, as if the user had chosen a status in the conversation.
    conversationChosen = std::move(chosen);
    return record("conversation:" + std::to_string(status->ID()));
  }
  Screen makeMap(const std::string& place) override { return record("map:" + place); }
  Screen makeImagePreview(const std::string& url,
                          std::function<void(const platform::graphics::Image*)> emailPhoto) override {
    // Kept in the same way, so a test can ask for the photo to be mailed without a preview on
    // screen.
    photoMail = std::move(emailPhoto);
    return record("photo:" + url);
  }
  Screen makeBrowser(const std::string& url) override { return record("browser:" + url); }
  // Leaves an entry but gives back no screen, unlike the other calls that add to made.
  void searchTag(const std::string& term) override { made.push_back("search:" + term); }
  int ReadLaterMenu() const override { return readLaterMenu; }
  static std::string kindName(ComposeKind kind) {
    switch (kind) {
      case ComposeKind::ReplySingle: return "Reply";
      case ComposeKind::ReplyAll: return "ReplyAll";
      case ComposeKind::DirectMessage: return "DM";
      case ComposeKind::QuoteRetweet: return "Quote";
    }
    // Reached only by a value that is none of the four kinds above; the mark then shows up in the
    // recorded text and makes a comparison fail.
    return "?";
  }

  // The one list that the screen, the store side and the tests all work on; a change made by one
  // is seen at once by the others.
  TimelineList list;
  std::vector<std::string> opened;  // the screens the toolbar opened, by kind
  ImageStore images;
  std::unique_ptr<DBHandlerUpdate> db;
  std::string username = "alice";
  std::shared_ptr<UserAccount> account;
  bool noAccounts = false;
  // The defaults describe a common setup: pages of 50, badges on, the list beside the pane in
  // landscape, and the dark theme. Tests change only the fields they are about.
  int pageSize = 50, badgeSetting = 0, scrollTop = 0, splitSetting = 1, theme = 0, nameOption = 0, rotate = 0;
  int orientation = 0;
  std::string zone = "UTC";
  int sounds = 0, timerResets = 0;
  // The user name and whether the profile was opened as the user's own.
  std::vector<std::pair<std::string, bool>> profiles;
  // Holds the screens that the panes present, with their arguments, while opened holds those
  // reached from the toolbar.
  std::vector<std::string> made;
  int readLaterMenu = 0;
  std::function<void(const std::shared_ptr<MyStatus>&)> conversationChosen;
  DraftChoice draftPicked;
  std::function<void(const platform::graphics::Image*)> photoMail;

 private:
  RecordingStoreSide store_{*this};
};

// Defined down here because these bodies use the shell's members, which need the complete class.
inline std::optional<std::string> RecordingStoreSide::activeUsername() const { return shell_.username; }
inline TimelineList& RecordingStoreSide::statuses() { return shell_.list; }
inline ImageStore& RecordingStoreSide::imageStore() { return shell_.images; }


inline TimelineAppServices::Screen RecordingTimelineShell::makeComposer(ComposeKind kind,
                                                                       const std::shared_ptr<SearchItem>& result) {
  // The prefix tells a composer opened from a search result apart from one opened from a status.
  return record("resultComposer:" + kindName(kind) + ":" + std::to_string(result->ID()));
}

// A status dictionary as the service sends it.
inline std::string statusJSON(std::uint64_t id, const std::string& author = "bob", bool retweet = false) {
  // The author's name goes into the text as it is, without escaping, so it must not contain quotes
  // or backslashes. The display name is built from it: bob becomes "bob B.".
  std::string user = "{\"id_str\":\"42\",\"screen_name\":\"" + author + "\",\"name\":\"" + author +
                     " B.\",\"profile_image_url\":\"http://img.test/" + author + "_normal.png\"," +
                     "\"created_at\":\"Mon Jan 01 00:00:00 +0000 2007\"}";
  // The object is left open here, so that the retweeted status can still be added; the closing
  // brace comes with the return.
  std::string body = "{\"id_str\":\"" + std::to_string(id) + "\",\"text\":\"status " + std::to_string(id) +
                     "\",\"created_at\":\"Tue Feb 02 10:00:00 +0000 2010\",\"favorited\":false,\"source\":\"web\"," +
                     "\"in_reply_to_status_id_str\":null,\"user\":" + user;
  if (retweet) {
    // The inner status has the same ID as the outer one but another author and text, so a test can
    // see which of the two a row has taken its values from.
    std::string inner = "{\"id_str\":\"" + std::to_string(id) + "\",\"text\":\"inner\",\"created_at\":" +
                        "\"Tue Feb 02 10:00:00 +0000 2010\",\"favorited\":false,\"source\":\"web\"," +
                        "\"in_reply_to_status_id_str\":null,\"user\":{\"id_str\":\"43\",\"screen_name\":\"carol\"," +
                        "\"name\":\"Carol\",\"profile_image_url\":\"http://img.test/carol_normal.png\"," +
                        "\"created_at\":\"Mon Jan 01 00:00:00 +0000 2007\"}}";
    body += ",\"retweeted_status\":" + inner;
  }
  return body + "}";
}

inline std::string listJSON(const std::vector<std::uint64_t>& ids) {
  std::string out = "[";
  // The statuses keep the order of the IDs given, so a reply that should be newest first needs
  // them in falling order. No IDs give "[]", a valid empty page.
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + statusJSON(ids[i]);
  return out + "]";
}

inline std::shared_ptr<MyStatus> statusWithID(std::uint64_t id, const std::string& author = "bob") {
  // The fields match those of statusJSON(), so a row made here looks like one that came in a
  // reply. The status starts unread and undrawn.
  platform::foundation::Dictionary user{{"screen_name", author}, {"name", author + " B."},
                                        {"profile_image_url", "http://img.test/" + author + "_normal.png"},
                                        {"id_str", "42"}, {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  platform::foundation::Value v(platform::foundation::Dictionary{
      {"id_str", std::to_string(id)}, {"text", "status " + std::to_string(id)}, {"user", std::move(user)},
      {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false}, {"source", "web"},
      {"in_reply_to_status_id_str", nullptr}});
  return std::make_shared<MyStatus>(v);
}

inline std::shared_ptr<MyStatus> gapWithID(std::uint64_t id) {
  // A gap row is an ordinary list entry whose isFave() is -1; rowsOf() and the tests recognise it
  // by that value.
  return std::make_shared<MyStatus>(MyStatus::initForGap(id));
}

// "g<ID>" for gap rows, the ID otherwise.
inline std::vector<std::string> rowsOf(const TimelineList& list) {
  std::vector<std::string> rows;
  for (const auto& status : list)
    rows.push_back((status->isFave() == -1 ? "g" : "") + std::to_string(status->ID()));
  return rows;
}

// A read row made from its name in rowsOf().
inline std::shared_ptr<MyStatus> readRow(const std::string& row) {
  // "g851" gives a gap row with the ID 851 and "900" a status with the ID 900. What remains must
  // start with a number, as std::stoull throws otherwise.
  auto status = row[0] == 'g' ? gapWithID(std::stoull(row.substr(1))) : statusWithID(std::stoull(row));
  status->setToRead(true);
  // A count of 1 says that the row has been drawn before, so showing it does not count as the
  // first sight of a new status.
  status->setR_c(1);
  return status;
}

// A refresh of a list that held `before`, answered with `reply`: the since_id it asks with, the rows after
// it, the new rows counted unread, and the sounds played (where the list plays them).
struct RefreshCase {
  // Used as the trace name, so a failure says which case it came from.
  const char* name;
  std::vector<std::string> before;
  std::string reply;
  // Empty when the request should carry no since_id at all, which is different from an empty or
  // zero value.
  std::optional<std::string> sinceID;
  std::vector<std::string> after;
  // Counted over the count and the buffer together, as counted() in the fixture does, so it does
  // not depend on how many rows were drawn.
  int unread;
  int sounds = 0;
};

// Answers the one request that `refresh` makes with `reply`; the request asks for 50 statuses newer
// than `sinceID`.
template <class Refresh>
void refreshAsking(ScriptedReplies& service, const std::string& reply, const std::optional<std::string>& sinceID,
                   Refresh refresh) {
  // Earlier requests are dropped first, so index 0 below is the one made by this refresh.
  service.requests.clear();
  // The reply is queued before the refresh starts, because the callable may wait for its answer
  // before it returns.
  service.reply(reply);
  refresh();
  // A fatal failure only leaves this helper; the caller carries on with its next line. Stopping
  // here keeps the lines below from reading a request that was never made.
  ASSERT_EQ(service.requests.size(), 1u);
  EXPECT_EQ(service.param(0, "since_id"), sinceID);
  // This is the shell's default page size, so the helper fits only tests that leave pageSize
  // alone.
  EXPECT_EQ(service.param(0, "count"), "50");
}

// The home timeline's requests, answered in-process.
class ScriptedTimeline : public ScriptedReplies {
 public:
  ScriptedTimeline() : ScriptedReplies("home_timeline") {}
};

// Shows the screen's view in a window of the tablet's size, where a finger reaches its controls and its table
// draws the rows a person sees, and lays the screen out for the orientation.
inline std::shared_ptr<platform::ui::Window> showInTabletWindow(TimeLineView& screen, bool landscape) {
  // Window and touch state are shared by the whole process, so they are cleared before anything
  // new is shown.
  platform::ui::TestDriver::reset();
  // A sheet or popover an earlier case left up would take the first touch as a tap outside it.
  for (const auto& sheet : platform::ui::ActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(-1, false);
  for (const auto& popover : platform::ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
  auto window = std::make_shared<platform::ui::Window>(platform::ui::Rect(0, 0, landscape ? 1024 : 768, landscape ? 768 : 1024));
  // The view starts 20 points below the top of the window and is that much shorter: 1004 of 1024
  // in portrait, 748 of 768 in landscape.
  screen.view()->setFrame(platform::ui::Rect(0, 20, landscape ? 1024 : 768, landscape ? 748 : 1004));
  window->addSubview(screen.view());
  window->makeKeyAndVisible();
  // Called after the view has its final frame and before the first display, so the rows are drawn
  // once, in the right layout. An extra display would count as a second draw and change their
  // unread look.
  screen.setLayoutForOrientation();
  platform::ui::TestDriver::layoutAndDisplayWindows();
  // The caller has to keep the window; once the last pointer is gone the screen is no longer
  // shown.
  return window;
}

// Shows a single row in a window of its own, where a finger reaches its buttons and the sheets they open.
inline std::shared_ptr<platform::ui::Window> showRowInWindow(const std::shared_ptr<platform::ui::TableViewCell>& cell) {
  platform::ui::TestDriver::reset();
  auto window = std::make_shared<platform::ui::Window>(platform::ui::Rect(0, 0, 768, 1024));
  // Placed well inside the window at a fixed size, so that every button of the row lies where a
  // touch can reach it.
  cell->setFrame(platform::ui::Rect(0, 100, 768, 120));
  window->addSubview(cell);
  window->makeKeyAndVisible();
  platform::ui::TestDriver::layoutAndDisplayWindows();
  return window;
}

// Base of the timeline tests. It owns the whole setup, and its helpers assume that load() has been
// called, since the screen is null until then.
class TimelineScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    platform::ui::AnimationLog::clear();
    // Set before any screen is made, so that every request of the test is meant for this host
    // name.
    setenv("VELTRIN_SERVICE_HOST", "api.timeline.test", 1);
  }
  void TearDown() override {
    // Goes from the outside inwards: first the window that shows the view, then the screen that
    // uses the shell, then the cache. The cache is closed while the temporary home is still there,
    // as that is a member and goes later.
    window.reset();
    screen.reset();
    shell.db.reset();
    unsetenv("VELTRIN_SERVICE_HOST");
    veltrin::testing::followDataHome();
  }

  // Loads the screen's view; viewDidLoad refreshes unless told there is no account.
  void load(bool refresh = false) {
    // Pretending that there is no account keeps viewDidLoad from sending a request. The flag is
    // taken back at the end, so later calls on the screen find an account again.
    shell.noAccounts = !refresh;
    screen = TimeLineView::create();
    screen->view();
    // Gives the table the size of the portrait list without a window, so rows can be laid out and
    // measured while none of them counts as seen.
    screen->tableView->setFrame(platform::ui::Rect(0, 44, 768, 911));
    screen->tableView->reloadData();
    shell.noAccounts = false;
  }
  void putOnScreen() { window = showInTabletWindow(*screen, shell.orientation == 1); }
  // Runs the loop until the screen's request has been answered.
  void settle() {
    // The client is released when its request is over, so a null pointer ends the wait. Without a
    // request the condition holds from the start. The limit of 20 is in virtual seconds.
    ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, 20)) << "no reply arrived";
  }
  void refresh() {
    screen->getTimeline();
    settle();
  }
  void tapRow(int row) { screen->didSelectRow(*screen->tableView, platform::ui::IndexPath::forRow(row, 0)); }
  // New statuses counted as unread: those still in the count and those already drawn, waiting in the buffer.
  int counted() const { return screen->unReadCount + static_cast<int>(screen->unreadBuffer.size()); }
  std::vector<std::string> storedRows() { return rowsOf(shell.dbHandler().loadStoredTweets(shell.username)); }
  void seed(const std::vector<std::string>& rows, bool store = true) {
    // Rows are appended in the order given, so a test lists them newest first.
    for (const auto& row : rows) shell.list.push_back(readRow(row));
    if (!store) return;
    auto& db = shell.dbHandler();
    db.startTransaction();
    // Stores the whole list and not just the new rows, so statuses already in the list from an
    // earlier call are written again.
    for (const auto& status : shell.list) db.storeTweet(shell.username, *status);
    db.commitTransaction();
  }

  // The order of the members matters: they are destroyed from the last to the first, so the home
  // outlives the cache, and the shell and the clock outlive the screen that uses them.
  TempHome home;
  VirtualClock clock{1300000000};
  FakeAppShell api;
  RecordingTimelineShell shell;
  ScriptedTimeline service;
  std::shared_ptr<TimeLineView> screen;
  std::shared_ptr<platform::ui::Window> window;
};

}  // namespace veltrin::testing
