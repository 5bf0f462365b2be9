/*
 * Gives the search tests what the screens expect around them. The screens and result objects reach
 * the application through delegates, so the two shells here register themselves when built and
 * take themselves off when destroyed; one of each can be in place at a time. A test queues JSON
 * from resultJSON or pageJSON on a ScriptedService, drives a screen, and lets the fixture run the
 * virtual clock until the screen's twitterClient is empty. It then reads the screen's public
 * fields and what the shell wrote down. The shells also hold the state the screens share, such as
 * the saved searches, which a test may fill or inspect directly.
 */
#pragma once
// A recording shell for the search screens, a scripted search service answering in-process, and the
// fixture that loads a screen in a temporary home under the virtual clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/search/SearchAppServices.h"
#include "Classes/search/SearchView.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "api/FakeAppShell.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AnimationLog.h"
#include "support/NoticePanelRecorder.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "timeline/ScriptedReplies.h"

namespace veltrin::testing {

// The active account as the result objects see it.
class SearchModelShell : public ModelAppServices {
 public:
  // The delegate is one shared slot: a second shell would take it over, and the destruction of
  // either would empty it.
  SearchModelShell() { ModelAppServices::setDelegate(this); }
  ~SearchModelShell() override { ModelAppServices::setDelegate(nullptr); }
  // Not copyable, since the slot holds the address of this object and a copy's destructor would
  // clear it.
  SearchModelShell(const SearchModelShell&) = delete;
  SearchModelShell& operator=(const SearchModelShell&) = delete;
  std::optional<std::string> activeUsername() const override { return username; }
  // The name with an @ in front, "@alice" by default, or nothing when no account is active.
  std::optional<std::string> myMentionString() const override {
    return username ? std::optional<std::string>("@" + *username) : std::nullopt;
  }
  int theTheme() const override { return theme; }

  // Separate from the recording shell's username and theme: a test that changes the account or the
  // look for both the screens and the result objects sets both.
  std::optional<std::string> username = std::string("alice");
  int theme = 0;
};

// Answers the questions the timeline and search screens ask and writes down what they want opened,
// shown or composed, so a test can check a tap without the real screen behind it.
class RecordingSearchShell : public TimelineAppServices, public SearchAppServices, public NoticePanelRecorder {
 public:
  RecordingSearchShell() {
    TimelineAppServices::setDelegate(this);
    SearchAppServices::setDelegate(this);
  }
  ~RecordingSearchShell() override {
    TimelineAppServices::setDelegate(nullptr);
    SearchAppServices::setDelegate(nullptr);
  }
  RecordingSearchShell(const RecordingSearchShell&) = delete;
  RecordingSearchShell& operator=(const RecordingSearchShell&) = delete;

  // --- timeline side
  TimelineList& statuses() override { return list; }
  ImageStore& imageStore() override { return images; }
  // There is no database to return a reference to, so a path that gets here ends the test program
  // at once.
  DBHandlerUpdate& dbHandler() override { std::abort(); }
  std::string activeUsername() const override { return username; }
  std::shared_ptr<UserAccount> activeAccountRecord() const override { return account; }
  int split() const override { return splitSetting; }
  int theTheme() const override { return theme; }
  int getCurrentOrientation() const override { return orientation; }
  void setOrientationFlag(int landscape) override { orientation = landscape; }
  // Both notice calls go to the recorder whatever view they name; tests read the texts from
  // notices.
  void showNotification(const std::string& text, platform::ui::View&) override { putUpNotice(text); }
  void hideNotification(platform::ui::View&) override { takeDownNotice(); }
  void playSound() override {}
  void resetTimer() override {}
  void openProfile(platform::ui::ViewController&, const std::shared_ptr<UserAccount>& user, bool own) override {
    // A missing user is recorded under an empty name instead of being dereferenced.
    profiles.push_back({user ? user->username().text() : std::string(), own});
  }
  // The screens the result pane presents, recorded by kind and argument ("composer:1:7", "map:1,2").
  Screen record(const std::string& what) {
    // Written down first, then answered with a placeholder, so the caller has a screen to present.
    made.push_back(what);
    return placeholder(what);
  }
  // Kind 1 for result 7 gives "composer:1:7". The result is read for its id and must not be null.
  Screen makeComposer(ComposeKind kind, const std::shared_ptr<SearchItem>& result) override {
    return record("composer:" + std::to_string(static_cast<int>(kind)) + ":" + std::to_string(result->ID()));
  }
  Screen makeProfileNamed(const std::string& name) override { return record("profile:" + name); }
  Screen makeMap(const std::string& place) override { return record("map:" + place); }
  Screen makeBrowser(const std::string& url) override { return record("browser:" + url); }
  // The callback is dropped: the url is recorded but no image is handed back.
  Screen makeImagePreview(const std::string& url, std::function<void(const platform::graphics::Image*)>) override {
    return record("photo:" + url);
  }

  // --- search side
  std::vector<std::string>& savedSearches() override { return queries; }
  // ids[i] belongs to queries[i]. Both lists are returned by reference, so a screen that adds or
  // removes a search changes the test's own vectors and must change the two alike.
  std::vector<std::string>& savedSearchesIDs() override { return ids; }
  bool savedSearchesFetched() const override { return fetched; }
  void setSavedSearchesFetched(bool value) override { fetched = value; }
  std::vector<std::string>& trends() override { return trendNames; }
  platform::graphics::Color tBackGround() const override { return tableBackground; }
  platform::graphics::Color navBarTintColor() const override { return barTint; }
  // The rows' look follows the theme as the shell's does.
  std::string CellBackGround() const override { return theme == 1 ? "cellBack0.png" : "cellBackDark2.png"; }
  // Dark text for theme 1 and light text for the rest, in step with the background chosen above.
  platform::graphics::Color CellFontColor() const override {
    return theme == 1 ? platform::graphics::Color(0.15, 0.15, 0.25, 1) : platform::graphics::Color::fromWhite(0.85);
  }
  void openComposer(platform::ui::ViewController&, const std::string& text) override { composed.push_back(text); }
  void openUserProfile(platform::ui::ViewController&, const std::shared_ptr<UserAccount>& user) override {
    users.push_back(user);
  }
  void openSearchResult(platform::ui::ViewController&, const std::shared_ptr<SearchResultItem>& item) override {
    opened.push_back(item);
  }

  TimelineList list;
  ImageStore images;
  std::string username = "alice";
  std::shared_ptr<UserAccount> account = std::make_shared<UserAccount>();
  int splitSetting = 1, theme = 0, orientation = 0;
  // Look values no screen would pick by itself.
  platform::graphics::Color tableBackground = platform::graphics::Color(0.05, 0.1, 0.15, 1);
  platform::graphics::Color barTint = platform::graphics::Color(0.3, 0.1, 0.1, 1);
  // The name asked for, and whether it was opened as the user's own profile.
  std::vector<std::pair<std::string, bool>> profiles;
  std::vector<std::string> queries, ids, trendNames, composed;
  bool fetched = false;
  std::vector<std::shared_ptr<UserAccount>> users;
  // Shared ownership keeps an opened result readable after its screen has let go of it.
  std::vector<std::shared_ptr<SearchResultItem>> opened;
  std::vector<std::string> made;
};

// A result dictionary as the search API sends it.
inline std::string resultJSON(std::uint64_t id, const std::string& author = "bob", const std::string& text = "",
                              const std::string& extra = "") {
  // An empty text stands for the default: id 7 reads "result 7".
  const std::string body = text.empty() ? "result " + std::to_string(id) : text;
  // The arguments go in as they are, so a text with quotes or line breaks must be escaped by the
  // caller, and extra is one or more complete members without a leading comma. The created_at
  // moment is the one SearchScreenTest's clock starts at.
  return "{\"id_str\":\"" + std::to_string(id) + "\",\"text\":\"" + body + "\",\"from_user\":\"" + author +
         "\",\"to_user\":null,\"profile_image_url\":\"http://img.test/" + author +
         "_normal.png\",\"created_at\":\"Tue, 02 Feb 2010 10:00:00 +0000\",\"source\":\"web\"" +
         (extra.empty() ? "" : "," + extra) + "}";
}

// A search reply of results first..first+count-1, with a next page when given.
inline std::string pageJSON(std::uint64_t first, int count, const std::optional<std::string>& nextPage) {
  std::string results;
  // pageJSON(41, 2, ...) gives ids 41 and 42; a count of 0 leaves an empty array, which is still a
  // valid reply.
  for (int i = 0; i < count; ++i) results += (i ? "," : "") + resultJSON(first + static_cast<std::uint64_t>(i));
  std::string reply = "{\"results\":[" + results + "],\"since_id\":0,\"max_id\":99,\"refresh_url\":\"?since_id=99\"," +
                      "\"query\":\"x\",\"page\":1";
  // With no next page the member is left out altogether, not sent as null.
  if (nextPage) reply += ",\"next_page\":\"" + *nextPage + "\"";
  return reply + "}";
}

// The search screens' requests, answered with an empty dictionary once the script runs out.
class ScriptedService : public ScriptedReplies {
 public:
  // pathPart names the requests this script is for, so a test can run several scripts side by
  // side, as for creating and destroying a saved search.
  explicit ScriptedService(std::string pathPart) : ScriptedReplies(std::move(pathPart), "{}") {}
};

// The base for tests with scripted replies. A test on the search tab calls load() first, since
// settle() and rows() use screen without a check; a test on another controller keeps that itself
// and waits with settleOn().
class SearchScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    platform::ui::AnimationLog::clear();
    // Set before a screen exists, so its requests are made for this host, and removed again in
    // TearDown so later tests do not inherit it.
    setenv("VELTRIN_SERVICE_HOST", "api.search.test", 1);
  }
  void TearDown() override {
    // Alerts are the platform's own list and hold every tap while up: close what a case left up.
    for (const auto& alert : platform::ui::AlertView::visibleAlerts())
      alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    // Dropped while the clock, the shells and the temporary home still stand: members are
    // destroyed only after TearDown.
    screen.reset();
    unsetenv("VELTRIN_SERVICE_HOST");
    veltrin::testing::followDataHome();
  }
  void load() {
    screen = SearchView::create();
    screen->view();
    // The table exists once the view has loaded, so its frame is set last.
    screen->tableView->setFrame(platform::ui::Rect(0, 44, 768, 911));
  }
  // Measures virtual seconds and returns from this helper alone on failure; the test's next lines
  // still run.
  void settle() { ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, 20)) << "no reply arrived"; }
  // The next-page row is counted too when it is there.
  int rows() { return screen->numberOfRows(*screen->tableView, 0); }
  // Runs the loop until a controller's request field is empty again.
  template <typename Controller>
  void settleOn(const std::shared_ptr<Controller>& controller) {
    ASSERT_TRUE(clock.runUntil([&] { return !controller->twitterClient; }, 20)) << "no reply arrived";
  }

  TempHome home;
  // The same second as resultJSON's created_at, so a fresh result is 0 seconds old.
  VirtualClock clock{1265104800};  // Tue, 02 Feb 2010 10:00:00 +0000
  FakeAppShell api;
  SearchModelShell model;
  RecordingSearchShell shell;
  std::shared_ptr<SearchView> screen;
};

}  // namespace veltrin::testing
