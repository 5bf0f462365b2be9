// The home screen's detail pane: showing a status, stepping, sliding, the filter, the sheets, the link
// router, long texts, mail, translation and deletion, against scripted replies on the virtual clock.
#include <gtest/gtest.h>

#include "Classes/services/InstaPaperClient.h"
#include "Classes/services/ReadItLaterClient.h"
#include "Classes/views/BundleImages.h"
#include "PageChecks.h"
#include "TimelineTestSupport.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::UserDefaults;
using platform::foundation::Value;
using platform::net::TestResponder;
using platform::ui::IndexPath;
using platform::ui::Rect;

// The defaults describe an ordinary status by bob, so a test names only the fields it cares about.
// Designated initialisers must follow the order of declaration here. An inReplyTo of 0 stands for
// no parent, and an empty url for a user without an address.
struct StatusSpec {
  std::uint64_t id = 10;
  std::string author = "bob";
  std::string text = "hello";
  std::uint64_t inReplyTo = 0;
  bool favorited = false;
  bool geo = false;
  std::string url;
  std::string bio;
};

// Builds the status from a dictionary shaped like a reply of the service, so the tests go through
// the parsing of MyStatus as well. Missing values are passed as null and not left out: inReplyTo 0
// and an empty url both become null.
std::shared_ptr<MyStatus> makeStatus(const StatusSpec& spec) {
  Dictionary user{{"screen_name", spec.author}, {"name", spec.author + " Name"},
                  {"profile_image_url", "http://img.test/" + spec.author + "_normal.png"}, {"id_str", "42"},
                  {"url", spec.url.empty() ? Value(nullptr) : Value(spec.url)}, {"description", spec.bio},
                  {"geo_enabled", spec.geo ? 1 : 0}, {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  Dictionary status{{"id_str", std::to_string(spec.id)}, {"text", spec.text}, {"user", std::move(user)},
                    {"created_at", "Sun Mar 13 07:05:10 +0000 2011"}, {"favorited", spec.favorited},
                    {"source", "web"},
                    {"in_reply_to_status_id_str", spec.inReplyTo ? Value(std::to_string(spec.inReplyTo)) : Value(nullptr)}};
  if (spec.geo) status.set("geo", Value(Dictionary{{"coordinates", Value(platform::foundation::Array{Value(52.5), Value(13.4)})}}));
  return std::make_shared<MyStatus>(Value(std::move(status)));
}

// Puts statuses into the shell's list, loads the screen on them and works it through the controls
// a finger would reach. The results are read from the shell, which records opened screens in made,
// notices in notices and removed notices in hidden, or directly from the screen's fields.
class StatusPaneTest : public TimelineScreenTest {
 protected:
  // Requests answered before this point are forgotten, so the tests that count answered requests
  // see their own ones only.
  void SetUp() override {
    TimelineScreenTest::SetUp();
    TestResponder::clearAnsweredRequests();
  }
  // The responders go first: some hold references to counters of a test body that has already
  // returned, so a late request must not reach them. Open alerts are closed without animation
  // before the base takes the screen down.
  void TearDown() override {
    for (int id : responders) TestResponder::remove(id);
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    TimelineScreenTest::TearDown();
  }
  // Loads the screen on the given statuses (read, drawn) and shows the one at `row`.
  void loadWith(std::vector<std::shared_ptr<MyStatus>> statuses, int row = 0) {
    // Marks each status as read with a count of 1, so choosing a row does not touch the unread
    // count. It appends to the shell's list, so a test that loads more than once clears the list
    // first. A row of -1 leaves the pane without a choice.
    for (auto& status : statuses) {
      status->setToRead(true);
      status->setR_c(1);
      shell.list.push_back(status);
    }
    load();
    if (row >= 0) tapRow(row);
  }
  // Installs a scripted reply for requests whose address contains pathPart. An empty method
  // accepts any method. The lambda copies its values because it outlives this call, and the
  // returned id is kept for removal in TearDown.
  void answer(const std::string& method, const std::string& pathPart, int status, const std::string& body) {
    responders.push_back(TestResponder::install([=](const platform::net::URLRequest& request)
                                                    -> std::optional<TestResponder::Response> {
      if (request.url().absoluteString().find(pathPart) == std::string::npos) return std::nullopt;
      if (!method.empty() && request.httpMethod() != method) return std::nullopt;
      return TestResponder::Response::text(status, body, "application/json");
    }));
  }
  // The router's answer for a link of the page.
  bool follow(const std::string& address) {
    // Returns false for an address that does not parse as well as for one the router handles
    // itself, so a false result alone does not show that the router saw the address.
    auto url = platform::foundation::URL::parse(address);
    return url && screen->webViewShouldStartLoadWithRequest(*screen->tweetContent, platform::net::URLRequest(*url),
                                                            platform::ui::WebView::LinkClicked, false);
  }
  // Loads the screen on the statuses, shows it in a window of the shell's orientation and chooses `row`.
  void loadShown(std::vector<std::shared_ptr<MyStatus>> statuses, int row = 0) {
    // Loads without a choice first and taps the row only once the screen is in its window, so
    // choosing happens in the orientation the test has set.
    loadWith(std::move(statuses), -1);
    putOnScreen();
    if (row >= 0) tapRow(row);
  }
  // An empty string means that nothing was opened, which the tables below use as the expected
  // value for refused addresses.
  std::string lastMade() const { return shell.made.empty() ? std::string() : shell.made.back(); }
  std::string lastNotice() const { return shell.notices.empty() ? std::string() : shell.notices.back(); }
  platform::ui::Button* strip(int tag) { return screen->stripButton(tag); }
  // What a finger reaches: the pane's toolbar (portrait) by its item's name, the side strip (landscape) by
  // the image it shows, a sheet's button by its title, a row's reply button.
  bool tapPane(const std::string& name) { return ControlFinder::byAccessibilityLabel(*window, name).tap(); }
  // Finding the button by its image makes each tap a check as well: it fails when the strip does
  // not show that image at the moment.
  bool tapStrip(const std::string& image) { return ControlFinder::byImage(*screen->sideStrip(), image).tap(); }
  bool tapSheet(const std::string& title) { return ControlFinder::byTitle(*window, title).tap(); }
  bool tapAvatar() { return ControlFinder::byImage(*screen->topView, "pBack2.png").tap(); }
  // Returns false when the table has no cell for the row, so a row that is scrolled out of view
  // cannot be tapped this way.
  bool tapRowReply(int row) {
    auto cell = screen->tableView->cellForRow(IndexPath::forRow(row, 0));
    return cell && ControlFinder::byImage(*cell, "reply2.png").tap();
  }

  std::vector<int> responders;
};

// With badge setting 0 the badge follows the unread count: 3 becomes "2", and 1 becomes 0, which
// removes the badge. With setting 1 the count still falls, but the badge keeps its old "9".
TEST_F(StatusPaneTest, ShowingAnUnreadStatusMarksItAndLowersTheCount) {
  struct Case {
    int badges;
    int unread;
    std::optional<std::string> badge;
  };
  for (const Case& c : {Case{0, 1, std::nullopt}, Case{0, 3, "2"}, Case{1, 1, "9"}}) {
    SCOPED_TRACE(::testing::Message() << "badges " << c.badges << " unread " << c.unread);
    shell.list.clear();
    shell.badgeSetting = c.badges;
    auto status = statusWithID(500);
    // The status is stored unread before it is shown, so the read mark found in the store later
    // can only come from showTweet.
    shell.dbHandler().storeTweet(shell.username, *status);
    loadWith({}, -1);
    // Added after the load and not through loadWith, which would mark it as read and leave nothing
    // to count.
    shell.list.push_back(status);
    screen->tabBarItem()->setBadgeValue("9");
    screen->unReadCount = c.unread;
    screen->showTweet(status, false);
    EXPECT_TRUE(status->isRead());
    EXPECT_EQ(status->r_c(), 1);
    EXPECT_EQ(screen->unReadCount, c.unread - 1);
    EXPECT_EQ(screen->tabBarItem()->badgeValue(), c.badge);
    bool stored = false;
    for (const auto& s : shell.dbHandler().loadStoredTweets(shell.username))
      if (s->ID() == 500) stored = s->isRead();
    EXPECT_TRUE(stored);
    // A read status changes neither the count nor the store.
    screen->showTweet(status, false);
    EXPECT_EQ(screen->unReadCount, c.unread - 1);
  }
}

// In landscape the pane is visible beside the list, so showing a status moves nothing. In portrait
// the first status slides the table down to 351 over 0.4 seconds, and a second one finds it
// already there.
TEST_F(StatusPaneTest, PaneSlidesOutOnlyInPortraitAndOnce) {
  loadShown({statusWithID(30), statusWithID(20)}, -1);
  // Cleared after loading, so the count below holds only the slides that showTweet starts.
  platform::ui::AnimationLog::clear();
  shell.orientation = 1;
  screen->showTweet(shell.list[0], true);
  EXPECT_FALSE(screen->sliden);
  EXPECT_TRUE(platform::ui::AnimationLog::entries().empty());

  shell.orientation = 0;
  screen->showTweet(shell.list[0], true);
  EXPECT_TRUE(screen->sliden);
  EXPECT_EQ(screen->tableView->frame().origin.y, 351);
  ASSERT_EQ(platform::ui::AnimationLog::entries().size(), 1u);
  EXPECT_DOUBLE_EQ(platform::ui::AnimationLog::entries()[0].duration, 0.4);
  screen->showTweet(shell.list[1], true);
  EXPECT_EQ(platform::ui::AnimationLog::entries().size(), 1u) << "no second slide while out";

  ASSERT_TRUE(tapPane("Hide"));
  EXPECT_FALSE(screen->sliden);
  // The list returns to 44 and takes the remaining height of the view, so top edge and height have
  // to change together.
  EXPECT_EQ(screen->tableView->frame().origin.y, 44);
  EXPECT_EQ(screen->tableView->frame().size.height, screen->view()->bounds().size.height - 44);
  EXPECT_FALSE(screen->topView->isHidden()) << "the list covers the pane; the pane stays";
}

// Each of the two statuses shown here has its own theme, because the strip's images depend on it:
// names with a 2 belong to theme 0. Deleting follows the author, the thread button follows
// inReplyTo, and the star follows the favourite mark.
TEST_F(StatusPaneTest, ButtonsAndHeaderFollowTheStatus) {
  loadWith({makeStatus({.id = 40, .author = "alice", .text = "mine", .inReplyTo = 7, .favorited = true, .geo = true,
                        .url = "http://alice.test/", .bio = "About me"}),
            makeStatus({.id = 30, .author = "Alice", .text = "other case"}),
            makeStatus({.id = 20, .author = "bob", .text = "plain"})});
  shell.theme = 0;
  // Shown again although loading has already chosen row 0, because the theme was set only after
  // that.
  screen->showTweet(shell.list[0], false);
  EXPECT_EQ(screen->fullName->text(), "alice Name");
  EXPECT_EQ(screen->screenname->text(), "@alice");
  EXPECT_EQ(screen->userURL->titleForState(0), "http://alice.test/");
  EXPECT_TRUE(screen->userURL->isEnabled());
  EXPECT_EQ(screen->userBio->text(), "About me");
  EXPECT_TRUE(screen->threadButton->isEnabled());
  EXPECT_TRUE(strip(TimeLineView::kStripThreadTag)->isEnabled());
  EXPECT_TRUE(screen->deleteButton->isEnabled());
  EXPECT_TRUE(strip(TimeLineView::kStripDeleteTag)->isEnabled());
  EXPECT_EQ(strip(TimeLineView::kStripFaveTag)->imageForState(0), BundleImages::named("sideIsFavedButton2.png"));
  EXPECT_EQ(screen->faveIcon->imageForState(0), BundleImages::named("faveicon.png"));
  // The map picture is added to the page only for a status with a position, and its address
  // carries latitude and longitude in that order.
  EXPECT_NE(screen->tweetContent->html().find("<a href=\"mapimage://52.5,13.4\"><img border=\"0\" src=\"mapLogo.png\" "
                                              "width=\"48\" height=\"48\"/></a></p>"),
            std::string::npos);

  // Another letter case is another user; no address or bio leaves both empty.
  shell.theme = 1;
  // "Alice" differs from the user "alice" by one letter's case, which is enough to switch off
  // deletion in the toolbar and in the strip.
  screen->showTweet(shell.list[1], false);
  EXPECT_FALSE(screen->deleteButton->isEnabled());
  EXPECT_FALSE(strip(TimeLineView::kStripDeleteTag)->isEnabled());
  EXPECT_EQ(strip(TimeLineView::kStripDeleteTag)->imageForState(0), BundleImages::named("sideDelDisabledButton.png"));
  EXPECT_FALSE(screen->threadButton->isEnabled());
  EXPECT_EQ(strip(TimeLineView::kStripThreadTag)->imageForState(0), BundleImages::named("sideThreadDisButton.png"));
  EXPECT_EQ(screen->faveIcon->imageForState(0), BundleImages::named("notfaveicon.png"));
  EXPECT_FALSE(screen->userURL->isEnabled());
  EXPECT_EQ(screen->userBio->text(), "");
  EXPECT_EQ(screen->tweetContent->html().find("mapimage://"), std::string::npos);
}

// The index and the shown status can part: stepping from 1 to the gap at 2 moves only the index,
// and the next step to 3 shows status 30. At both ends the index stays where it is instead of
// wrapping around.
TEST_F(StatusPaneTest, PreviousAndNextWalkTheShownListPastGaps) {
  shell.orientation = 1;
  loadShown({statusWithID(50), statusWithID(40), gapWithID(39), statusWithID(30)}, 1);
  auto before = screen->activeStatus;
  ASSERT_TRUE(tapStrip("goToNext2.png"));  // onto the gap: the index moves, the pane stays
  EXPECT_EQ(screen->activeTweetIndex, 2);
  EXPECT_EQ(screen->activeStatus, before);
  ASSERT_TRUE(tapStrip("goToNext2.png"));
  EXPECT_EQ(screen->activeStatus->ID(), 30u);
  ASSERT_TRUE(tapStrip("goToNext2.png"));  // past the end: nothing
  EXPECT_EQ(screen->activeTweetIndex, 3);
  // Set by hand to the start of the list, so the next tap tests the lower end without walking back
  // over the gap.
  screen->activeTweetIndex = 0;
  ASSERT_TRUE(tapStrip("goToPrevious2.png"));
  EXPECT_EQ(screen->activeTweetIndex, 0);

  // With the filter on, the filtered list is walked; editing begins at index 0.
  shell.list[0] = makeStatus({.id = 50, .text = "apple"});
  shell.list[3] = makeStatus({.id = 30, .text = "apple pie"});
  screen->searchBarTextDidBeginEditing(*screen->theSearchBar);
  EXPECT_EQ(screen->activeTweetIndex, 0);
  screen->filterContentForSearchText("apple");
  ASSERT_EQ(screen->filteredList.size(), 2u);
  ASSERT_TRUE(tapStrip("goToNext2.png"));
  EXPECT_EQ(screen->activeStatus->ID(), 30u);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 2);
}

// A match may come from the text or from the author's names: "EVE" finds status 50, whose text is
// only "hello". Accents count for nothing, so "cafe" finds "CAFÉ". An empty needle gives an empty
// result and not the whole list, and the gap never appears.
TEST_F(StatusPaneTest, FilterMatchesTextOrNamesWithoutCaseOrAccents) {
  loadWith({makeStatus({.id = 60, .author = "zed", .text = "CAFÉ open"}), makeStatus({.id = 50, .author = "Eve"}),
            gapWithID(45), makeStatus({.id = 40, .author = "amy", .text = "nothing"})},
           -1);
  struct Case {
    const char* needle;
    std::vector<std::uint64_t> ids;
  };
  for (const Case& c : {Case{"café", {60}}, Case{"cafe", {60}}, Case{"EVE", {50}}, Case{"ZED", {60}}, Case{"", {}},
                        Case{"zz", {}}}) {
    SCOPED_TRACE(c.needle);
    screen->filterContentForSearchText(c.needle);
    std::vector<std::uint64_t> ids;
    for (const auto& s : screen->filteredList) ids.push_back(s->ID());
    EXPECT_EQ(ids, c.ids);
  }
  // Cancel turns the filter off and shows the whole list again.
  screen->searchBarTextDidBeginEditing(*screen->theSearchBar);
  screen->theSearchBar->setText("e");
  screen->cancelButtonClicked(*screen->theSearchBar);
  EXPECT_FALSE(screen->searchOn);
  EXPECT_EQ(screen->theSearchBar->text(), "");
  // Four rows again, since the gap takes a row in the full list though the filter leaves it out.
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 4);
}

// The filter typed into the bar with the full list scrolled far down: the matches show from the list's top.
// New statuses that come in meanwhile go above the full list; cancelling the filter brings back the row
// the person was at, where it was.
TEST_F(StatusPaneTest, FilteredListStartsAtItsTopAndCancelReturnsToThePlace) {
  // Forty statuses, from 1000 down to 961. Only 997 and 995 match, in rows 3 and 5, so both lie
  // near the top while the list is scrolled far below them.
  std::vector<std::shared_ptr<MyStatus>> statuses;
  for (std::uint64_t id = 1000; id > 960; --id)
    statuses.push_back(makeStatus({.id = id, .text = id == 997 || id == 995 ? "a kiwi here" : "plain words"}));
  loadShown(statuses, -1);
  auto& table = *screen->tableView;
  auto& bar = *screen->theSearchBar;
  platform::ui::TestDriver::drag(table, {0, 1500});
  platform::ui::TestDriver::layoutAndDisplayWindows();
  ASSERT_GT(table.contentOffset().y, 1000);
  // Gives the status in the topmost visible row and the distance of that row from the top of the
  // view. Comparing the status and not the row number matters, since two statuses arriving above
  // shift each row by two. The size check covers a visible row beyond the end of the shown list.
  auto topRow = [&] {
    auto rows = table.indexPathsForVisibleRows();
    const auto& list = screen->shownList();
    std::shared_ptr<MyStatus> top;
    double y = 0;
    if (!rows.empty() && rows.front().row < static_cast<int>(list.size())) {
      top = list[static_cast<std::size_t>(rows.front().row)];
      y = table.rectForRow(rows.front()).minY() - table.contentOffset().y;
    }
    return std::make_pair(top, y);
  };
  const auto before = topRow();
  ASSERT_TRUE(before.first);

  // A finger on the bar, then the keys.
  const Rect field = bar.convertRectToView(platform::display::ChromeLayout::searchBar(bar).field, nullptr);
  const platform::ui::Point onField{field.minX() + 30, field.midY()};
  platform::display::TouchTranslator finger;
  const double now = platform::foundation::Clock::now();
  finger.press(onField, now, 1);
  finger.release(onField, now + 0.1);
  // Stops here if the bar has no focus, because the keys below go through the keyboard router and
  // need it to reach the bar.
  ASSERT_TRUE(bar.isFirstResponder()) << "the tap did not reach the bar's field";
  for (const char* key : {"k", "i", "w", "i"}) ASSERT_TRUE(platform::display::KeyboardRouter::insertText(key));
  platform::ui::TestDriver::layoutAndDisplayWindows();
  ASSERT_TRUE(screen->searchOn);
  // Collects the ids from the rows actually in view and not from filteredList, since a right
  // filter result could still be scrolled out of sight.
  std::vector<std::uint64_t> shown;
  for (const auto& path : table.indexPathsForVisibleRows())
    if (path.row < static_cast<int>(screen->filteredList.size())) shown.push_back(screen->filteredList[path.row]->ID());
  EXPECT_EQ(shown, (std::vector<std::uint64_t>{997, 995})) << "the matches are not in view";
  // The top is the table's own minimum offset, which need not be 0.
  EXPECT_DOUBLE_EQ(table.contentOffset().y, table.minimumContentOffset().y);

  // Both new statuses join the full list while the filter is on. Neither matches "kiwi", so the
  // filtered list must stay at two.
  service.reply(listJSON({1002, 1001}));
  refresh();
  EXPECT_EQ(screen->filteredList.size(), 2u);

  // Esc, as the bar's Cancel.
  ASSERT_TRUE(platform::display::KeyboardRouter::cancel());
  platform::ui::TestDriver::layoutAndDisplayWindows();
  EXPECT_FALSE(screen->searchOn);
  const auto after = topRow();
  EXPECT_EQ(after.first, before.first) << "cancel did not return to the row the person was at";
  // One point of tolerance is allowed for the position, while the status itself has to be the same
  // one.
  EXPECT_NEAR(after.second, before.second, 1);
}

// A text that names nobody, or the user just once, goes straight to the composer. "@carol @dave"
// opens the sheet with the choice of replying to all.
TEST_F(StatusPaneTest, ReplyRuleOpensTheSheetOnlyForOthersNamed) {
  shell.username = "alice";
  loadShown({makeStatus({.id = 10, .text = "no names"}), makeStatus({.id = 20, .text = "hi @alice"}),
            makeStatus({.id = 30, .text = "@alice and @alice"}), makeStatus({.id = 40, .text = "@carol @dave"})},
           -1);
  for (int row : {0, 1}) {
    tapRow(row);
    ASSERT_TRUE(tapPane("Reply"));
    EXPECT_EQ(lastMade(), "composer:Reply:" + std::to_string(shell.list[row]->ID()));
    EXPECT_EQ(screen->modalViewController()->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
    // The composer is modal, so it is closed before the next row is tried.
    screen->dismissModalViewControllerAnimated(false);
  }
  // Landscape: from the strip's rectangle; the first button replies to all.
  shell.orientation = 1;
  putOnScreen();
  tapRow(3);
  ASSERT_TRUE(tapStrip("sideReplyButton2.png"));
  ASSERT_TRUE(screen->actionSheet && screen->actionSheet->isVisible());
  EXPECT_EQ(screen->actionSheet->buttonTitles(), (std::vector<std::string>{"Reply All", "Reply"}));
  // The rectangle is measured in the strip, which is the anchor view, so the sheet points at the
  // reply button wherever the strip stands.
  EXPECT_EQ(screen->actionSheet->anchorRect(), Rect(55, 0, 70, 70));
  EXPECT_EQ(screen->actionSheet->anchorView(), screen->sideStrip());
  EXPECT_TRUE(screen->isReply);
  ASSERT_TRUE(tapSheet("Reply All"));
  EXPECT_EQ(lastMade(), "composer:ReplyAll:40");
  screen->dismissModalViewControllerAnimated(false);

  // Portrait: from the reply item; the own name twice still opens the sheet.
  shell.orientation = 0;
  putOnScreen();
  tapRow(2);
  ASSERT_TRUE(tapPane("Reply"));
  EXPECT_EQ(screen->actionSheet->anchorItem(), screen->replyButton.get());
  ASSERT_TRUE(tapSheet("Reply"));
  EXPECT_EQ(lastMade(), "composer:Reply:30");
}

// The scripted refusal counts its calls, so the test can tell a request that was really sent from
// a tap that was only shown.
TEST_F(StatusPaneTest, RetweetSheetAndBusyRefusals) {
  loadWith({statusWithID(70)});
  int retweets = 0;
  responders.push_back(TestResponder::install([&](const platform::net::URLRequest& request)
                                                  -> std::optional<TestResponder::Response> {
    if (request.url().absoluteString().find("/statuses/retweet/70.json") == std::string::npos) return std::nullopt;
    ++retweets;
    return TestResponder::Response::text(403, "{\"error\":\"Already retweeted\"}", "application/json");
  }));
  shell.orientation = 1;
  putOnScreen();
  ASSERT_TRUE(tapStrip("sideRetweetButton2.png"));
  ASSERT_TRUE(screen->actionSheet);
  EXPECT_EQ(screen->actionSheet->buttonTitles(), (std::vector<std::string>{"Retweet", "Quoted Retweet (RT)"}));
  EXPECT_EQ(screen->actionSheet->anchorRect(), Rect(225, 0, 70, 70));
  ASSERT_TRUE(tapSheet("Quoted Retweet (RT)"));
  EXPECT_EQ(lastMade(), "composer:Quote:70");
  screen->dismissModalViewControllerAnimated(false);

  // While a request is live, retweet, favourite and delete send nothing and show nothing.
  auto busy = TwitterClient::create(std::weak_ptr<void>(screen), [](TwitterClient&, TwitterClient::Result) {});
  // The client is created but given no request. Its presence in twitterClient is enough for the
  // screen to treat itself as busy.
  screen->twitterClient = busy;
  // The number of notices is compared, as the refused actions must not announce themselves either.
  const auto notices = shell.notices.size();
  ASSERT_TRUE(tapStrip("sideRetweetButton2.png"));
  ASSERT_TRUE(tapSheet("Retweet"));
  ASSERT_TRUE(tapStrip("sideFaveButton2.png"));
  // The row's sheet asks the same operations with its own status.
  screen->retweetNormalWithStatus(shell.list[0]);
  screen->toggleFave(shell.list[0]);
  EXPECT_EQ(shell.notices.size(), notices);
  // Dropping the client frees the screen, and the same two taps that did nothing before now send
  // the retweet.
  screen->twitterClient.reset();

  ASSERT_TRUE(tapStrip("sideRetweetButton2.png"));
  ASSERT_TRUE(tapSheet("Retweet"));
  EXPECT_EQ(lastNotice(), "Retweeting...");
  settle();
  // One call in total shows that neither the quoted retweet nor the taps made while busy reached
  // the service.
  EXPECT_EQ(retweets, 1);
  EXPECT_EQ(lastNotice(), "Already retweeted");
  // Counted before the clock moves, so the increase belongs to the error notice and not to the
  // "Retweeting..." one before it.
  const int hiddenBefore = shell.hidden;
  clock.advance(2.0);
  EXPECT_EQ(shell.hidden, hiddenBefore + 1) << "the error leaves after 2.0 s";
}

// Where a profile opens depends on the author: bob comes up in a navigation controller as a form
// sheet, while alice, the user, goes through the shell's profiles with the own-profile flag set.
TEST_F(StatusPaneTest, ConversationAndProfilesOpenWhereTheyShould) {
  shell.username = "alice";
  shell.orientation = 1;
  loadShown({makeStatus({.id = 80, .author = "bob", .text = "re", .inReplyTo = 79}), statusWithID(70, "alice")});
  ASSERT_TRUE(tapStrip("sideThreadEnabledButton2.png"));
  EXPECT_EQ(lastMade(), "conversation:80");
  ASSERT_TRUE(screen->popoverController);
  EXPECT_EQ(screen->popoverController->popoverContentSize(), (platform::ui::Size{540, 540}));
  EXPECT_EQ(screen->popoverController->anchorRect(), Rect(310, 85, 70, 70));
  // A status chosen in the conversation fills the pane; the list's index stays.
  shell.conversationChosen(shell.list[1]);
  EXPECT_EQ(screen->activeStatus, shell.list[1]);
  EXPECT_EQ(screen->activeTweetIndex, 0);

  // The popover is closed before the rows are tapped, so the taps land on the table again.
  screen->popoverController->dismissPopoverAnimated(false);
  tapRow(0);
  ASSERT_TRUE(tapAvatar());
  EXPECT_EQ(lastMade(), "profile:bob:bob Name");
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(screen->modalViewController());
  ASSERT_TRUE(navigation);
  EXPECT_EQ(navigation->modalPresentationStyle(), platform::ui::ViewController::FormSheet);
  screen->dismissModalViewControllerAnimated(false);
  tapRow(1);
  ASSERT_TRUE(tapAvatar());
  ASSERT_FALSE(shell.profiles.empty());
  EXPECT_TRUE(shell.profiles.back().second) << "the own profile";
}

// Covers the three ways a mark can change: from the strip, by a refused request and from a row's
// sheet. Each accepted change is checked in the list and in the store, as the store is what
// remains after a restart.
TEST_F(StatusPaneTest, FavouritesChangeAfterTheServiceAndStayAfterARestart) {
  shell.orientation = 1;
  loadShown({statusWithID(90), statusWithID(80)});
  shell.dbHandler().startTransaction();
  for (const auto& s : shell.list) shell.dbHandler().storeTweet(shell.username, *s);
  shell.dbHandler().commitTransaction();
  // Returns -2 when the store has no such status, so a lost row cannot be taken for an unmarked
  // one, which gives 0.
  auto storedFave = [&](std::uint64_t id) {
    for (const auto& s : shell.dbHandler().loadStoredTweets(shell.username))
      if (s->ID() == id) return s->isFave();
    return -2;
  };
  // Both replies carry "favorited":false, yet the status ends up marked after the first. On this
  // path the mark follows what was asked and not what the reply says.
  answer("POST", "/favorites/create/90.json", 200, statusJSON(90));
  answer("POST", "/favorites/destroy/90.json", 200, statusJSON(90));
  ASSERT_TRUE(tapStrip("sideFaveButton2.png"));
  EXPECT_EQ(lastNotice(), "Marking as Favorite");
  EXPECT_EQ(shell.list[0]->isFave(), 0) << "nothing changes before the service answers";
  settle();
  EXPECT_EQ(shell.list[0]->isFave(), 1);
  EXPECT_EQ(storedFave(90), 1);
  EXPECT_EQ(screen->faveIcon->imageForState(0), BundleImages::named("faveicon.png"));
  // This tap finds its button only because the strip has already changed to the marked image.
  ASSERT_TRUE(tapStrip("sideIsFavedButton2.png"));
  EXPECT_EQ(lastNotice(), "UnFavoriting Tweet");
  settle();
  EXPECT_EQ(shell.list[0]->isFave(), 0);
  EXPECT_EQ(storedFave(90), 0) << "an unfavourite is stored too";

  // A refusal keeps the mark and the images.
  answer("POST", "/favorites/create/80.json", 404, "{\"error\":\"No status found\"}");
  tapRow(1);
  ASSERT_TRUE(tapStrip("sideFaveButton2.png"));
  settle();
  EXPECT_EQ(shell.list[1]->isFave(), 0);
  EXPECT_NE(lastNotice(), "Marking as Favorite") << "the error shows";
  EXPECT_EQ(screen->faveIcon->imageForState(0), BundleImages::named("notfaveicon.png"));

  // From a row: the reply's mark goes to the first status with its ID and to the store.
  std::string faved = statusJSON(80);
  // 17 is the length of "favorited":false with its quotes. From a row the mark is taken from the
  // reply, so the reply has to say true here.
  faved.replace(faved.find("\"favorited\":false"), 17, "\"favorited\":true");
  // The refusal for the same address is still installed, so it has to go before the accepting
  // reply is added.
  for (int id : responders) TestResponder::remove(id);
  responders.clear();
  answer("POST", "/favorites/create/80.json", 200, faved);
  ASSERT_TRUE(tapRowReply(1));
  ASSERT_TRUE(tapSheet("Favorite"));
  settle();
  EXPECT_EQ(shell.list[1]->isFave(), 1);
  EXPECT_EQ(storedFave(80), 1);
}

// Another row chosen while the service answers: the answer marks the status it was asked for, and the
// pane keeps showing the chosen one as it is.
TEST_F(StatusPaneTest, AFavouriteAnswerMarksTheStatusItWasAskedFor) {
  // The order matters: row 1 is chosen after the tap and before settle delivers the answer, so the
  // active status is no longer the one the request was made for.
  shell.orientation = 1;
  loadShown({statusWithID(90), statusWithID(80)});
  answer("POST", "/favorites/create/90.json", 200, statusJSON(90));
  tapRow(0);
  ASSERT_TRUE(tapStrip("sideFaveButton2.png"));
  tapRow(1);
  settle();
  EXPECT_EQ(shell.list[0]->isFave(), 1);
  EXPECT_EQ(shell.list[1]->isFave(), 0);
  EXPECT_EQ(screen->activeStatus, shell.list[1]);
  EXPECT_EQ(screen->faveIcon->imageForState(0), BundleImages::named("notfaveicon.png"));
}

// The cases vary orientation, filter, the service's answer and the position in the list. The last
// status is a case of its own, since no older one can take its place: portrait then covers the
// pane, and landscape leaves the deleted status showing.
TEST_F(StatusPaneTest, DeletionWaitsForTheServiceInEveryLayout) {
  struct Case {
    int orientation;
    bool filtered;
    bool accepted;
    bool last;
  };
  for (const Case& c : {Case{0, false, true, false}, Case{1, false, true, false}, Case{0, false, true, true},
                        Case{1, false, true, true}, Case{0, true, true, false}, Case{0, false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << " filtered " << c.filtered << " accepted "
                                    << c.accepted << " last " << c.last);
    // Each round starts from an empty list and without the replies of the round before, since
    // loadWith appends and the same ids come back.
    shell.list.clear();
    for (int id : responders) TestResponder::remove(id);
    responders.clear();
    shell.orientation = c.orientation;
    loadShown({statusWithID(30, "alice"), statusWithID(20, "alice"), statusWithID(10, "alice")}, c.last ? 2 : 0);
    shell.dbHandler().startTransaction();
    for (const auto& s : shell.list) shell.dbHandler().storeTweet(shell.username, *s);
    shell.dbHandler().commitTransaction();
    // All three texts contain "status", so the filter keeps all of them and the deletion has to
    // shorten the full list and the filtered one, each from 3 to 2.
    if (c.filtered) {
      screen->searchBarTextDidBeginEditing(*screen->theSearchBar);
      screen->filterContentForSearchText("status");
      tapRow(0);
    }
    auto target = screen->activeStatus;
    const std::string path = "/statuses/destroy/" + std::to_string(target->ID()) + ".json";
    if (c.accepted)
      answer("POST", path, 200, statusJSON(target->ID(), "alice"));
    else
      answer("POST", path, 403, "{\"error\":\"You may not delete another user's status.\"}");
    ASSERT_TRUE(c.orientation == 0 ? tapPane("Delete") : tapStrip("sideDelEnabledButton2.png"));
    ASSERT_TRUE(screen->actionSheet);
    ASSERT_EQ(screen->actionSheet->destructiveButtonIndex(), 0);
    ASSERT_TRUE(tapSheet("Delete"));
    EXPECT_EQ(shell.list.size(), 3u) << "nothing leaves before the service confirms";
    EXPECT_EQ(lastNotice(), "Deleting");
    settle();
    std::size_t stored = shell.dbHandler().loadStoredTweets(shell.username).size();
    // After a refusal the list, the store and the pane are unchanged, and the service's own words
    // appear as the notice.
    if (!c.accepted) {
      EXPECT_EQ(shell.list.size(), 3u);
      EXPECT_EQ(stored, 3u);
      EXPECT_EQ(lastNotice(), "You may not delete another user's status.");
      EXPECT_EQ(screen->activeStatus, target);
      continue;
    }
    EXPECT_EQ(shell.list.size(), 2u);
    EXPECT_EQ(stored, 2u);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 2);
    if (c.filtered) {
      EXPECT_EQ(screen->filteredList.size(), 2u);
    }
    if (!c.last) {
      // The ids fall in steps of ten, so deleting 30 has to bring up 20.
      EXPECT_EQ(screen->activeStatus->ID(), target->ID() - 10) << "the next older status fills the pane";
    } else if (c.orientation == 0) {
      EXPECT_FALSE(screen->sliden) << "the pane is covered";
    } else {
      EXPECT_EQ(screen->activeStatus, target) << "landscape keeps showing the deleted status";
    }
  }
}

// The action is called directly because the button is disabled for another user's status. The
// sheet still appears, with nothing on it to tap.
TEST_F(StatusPaneTest, TheDeleteSheetOfAnotherUsersStatusHasNoButton) {
  loadWith({statusWithID(30, "bob")});
  shell.orientation = 1;
  screen->deleteTweetAction();
  EXPECT_EQ(screen->actionSheet->numberOfButtons(), 0);
  EXPECT_EQ(screen->actionSheet->anchorRect(), Rect(225, 85, 70, 70));
}

TEST_F(StatusPaneTest, RouterTakesEachAddressWhereItBelongs) {
  shell.username = "alice";
  loadWith({makeStatus({.id = 10, .text = "x"})});
  struct Case {
    const char* address;
    const char* made;  // "" for nothing opened
  };
  const Case cases[] = {
      {"profile://alice", "myProfile"},
      {"profile://Alice", "profileNamed:Alice"},
      {"profile://../x", ""},
      {"profile://a'b", ""},
      {"hash://%20#tag", "search:%20#tag"},
      {"hash://", ""},
      {"hash://%20#", ""},
      {"mapimage://52.5,13.4", "map:52.5,13.4"},
      {"mapimage://1e999,1", ""},
      {"mapimage://91,1", ""},
      {"javascript:alert(1)", ""},
      {"data:text/html,hi", ""},
      {"file:///etc/passwd", ""},
      {"http://twitpic.com/abc", "photo:http://twitpic.com/abc"},
      {"http://twitpic.com/", "browser:http://twitpic.com/"},
      {"http://yfrog.us/abc", "photo:http://yfrog.us/abc"},
      {"http://tweetphoto.com/123", "photo:http://tweetphoto.com/123"},
      {"http://example.test/profile://alice", "browser:http://example.test/profile://alice"},
      {"https://example.test/page", "browser:https://example.test/page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    shell.made.clear();
    // The answer is false for each address, even for those that open something, because the page
    // itself must not navigate away.
    EXPECT_FALSE(screen->webViewShouldStartLoadWithRequest(
        *screen->tweetContent, platform::net::URLRequest(*platform::foundation::URL::parse(c.address)), 0, false));
    EXPECT_EQ(lastMade(), c.made);
    // Closes whatever the address opened, so the next round starts with nothing in front of the
    // screen.
    if (screen->modalViewController()) screen->dismissModalViewControllerAnimated(false);
    if (screen->popoverController) screen->popoverController->dismissPopoverAnimated(false);
  }
  // The pane's own page load is the only address without a web scheme that loads.
  EXPECT_FALSE(screen->tweetContent->html().empty());
  EXPECT_FALSE(follow("file:///somewhere/else.html"));

  // The photo popover points right from the view's edge at 285 (portrait) or 450 (landscape).
  for (int orientation : {0, 1}) {
    shell.orientation = orientation;
    screen->webViewShouldStartLoadWithRequest(*screen->tweetContent,
                                              platform::net::URLRequest(*platform::foundation::URL::parse("http://img.ly/p")), 0,
                                              false);
    auto& popover = *screen->popoverController;
    // The rectangle follows the view's width: its left edge lies 105 points in from the right
    // side, and only the height differs between the orientations.
    EXPECT_EQ(popover.anchorRect(), Rect(screen->view()->bounds().size.width - 105, orientation ? 450 : 285, 5, 5));
    EXPECT_EQ(popover.permittedArrowDirections(), platform::ui::Popover::ArrowRight);
    EXPECT_EQ(popover.popoverContentSize(), (platform::ui::Size{540, 620}));
    popover.dismissPopoverAnimated(false);
  }
}

// Stored logins decide which services the sheet offers. With no login, or with readLaterMenu at 1,
// the browser opens at once even though both logins may be there.
TEST_F(StatusPaneTest, WebLinksOfferTheReadLaterSheetByTheStoredLogins) {
  loadShown({statusWithID(10)});
  auto& defaults = UserDefaults::standardUserDefaults();
  struct Case {
    bool insta, later;
    int menu;
    std::vector<std::string> buttons;  // empty: the browser opens at once
  };
  const Case cases[] = {
      {false, false, 0, {}},
      {true, true, 1, {}},
      {true, false, 0, {"View Now", "Instapaper", "Cancel"}},
      {false, true, 0, {"View Now", "Read It Later", "Cancel"}},
      {true, true, 0, {"View Now", "Instapaper", "Read It Later", "Cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons.size());
    // The defaults last through the whole test, so both logins are removed before each round sets
    // its own.
    defaults.removeObjectForKey(InstaPaperClient::kLoginKey);
    defaults.removeObjectForKey(ReadItLaterClient::kLoginKey);
    if (c.insta) defaults.setObject(Value("reader"), InstaPaperClient::kLoginKey);
    if (c.later) defaults.setObject(Value("reader"), ReadItLaterClient::kLoginKey);
    shell.readLaterMenu = c.menu;
    shell.made.clear();
    // Dropped so that the check below cannot pass on the sheet of an earlier round.
    screen->actionSheet.reset();
    screen->webViewShouldStartLoadWithRequest(
        *screen->tweetContent, platform::net::URLRequest(*platform::foundation::URL::parse("http://a.test/x")), 0,
        false);
    if (c.buttons.empty()) {
      EXPECT_EQ(lastMade(), "browser:http://a.test/x");
      screen->dismissModalViewControllerAnimated(false);
      continue;
    }
    ASSERT_TRUE(screen->actionSheet);
    EXPECT_TRUE(screen->isInstaPaper);
    EXPECT_EQ(screen->actionSheet->buttonTitles(), c.buttons);
    EXPECT_EQ(screen->actionSheet->cancelButtonIndex(), static_cast<int>(c.buttons.size()) - 1);
    EXPECT_EQ(screen->actionSheet->anchorRect(), Rect(screen->view()->bounds().size.width / 2, 150, 10, 10));
    ASSERT_TRUE(tapSheet("Cancel"));  // nothing
    EXPECT_TRUE(shell.made.empty());
    // Cancel has closed the sheet, so the link is followed a second time to try the "View Now"
    // button.
    screen->webViewShouldStartLoadWithRequest(
        *screen->tweetContent, platform::net::URLRequest(*platform::foundation::URL::parse("http://a.test/x")), 0,
        false);
    ASSERT_TRUE(tapSheet("View Now"));
    EXPECT_EQ(lastMade(), "browser:http://a.test/x");
    screen->dismissModalViewControllerAnimated(false);
  }
}

// The sheet may be opened again while a save is running, but choosing the service then starts no
// second request. The counter shows that exactly one save reached the service.
TEST_F(StatusPaneTest, ReadLaterSavesReportOnceAndRefuseASecondMeanwhile) {
  loadShown({makeStatus({.id = 10, .text = "read http://a.test/x"})});
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(Value("reader"), InstaPaperClient::kLoginKey);
  defaults.setObject(Value("secret"), InstaPaperClient::kPasswordKey);
  int saves = 0;
  responders.push_back(TestResponder::install([&](const platform::net::URLRequest& request)
                                                  -> std::optional<TestResponder::Response> {
    if (request.url().absoluteString().find("/api/add?") == std::string::npos) return std::nullopt;
    ++saves;
    return TestResponder::Response::text(201, "201");
  }));
  follow("http://a.test/x");
  ASSERT_TRUE(tapSheet("Instapaper"));
  EXPECT_EQ(lastNotice(), "Saving to InstaPaper");
  follow("http://a.test/x");
  ASSERT_TRUE(tapSheet("Instapaper"));  // refused while the first is in flight
  // instaClient is released when the save ends, so its absence is the signal to wait for.
  ASSERT_TRUE(clock.runUntil([&] { return !screen->instaClient; }, 20));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(lastNotice(), "Saved");
  const int hidden = shell.hidden;
  clock.advance(1.0);
  EXPECT_EQ(shell.hidden, hidden + 1);
}

// The reply is used only when it parses as XML and has a content element. Cut-off markup, an
// entity declared in a DTD, an undeclared entity and plain text all leave the short page as it
// was.
TEST_F(StatusPaneTest, LongTextReplacesThePageOnlyWithAWellFormedContent) {
  loadWith({makeStatus({.id = 10, .text = "short http://tl.gd/abc", .geo = true})});
  const std::string shortPage = screen->tweetContent->html();
  struct Case {
    const char* reply;
    bool replaces;
  };
  const Case cases[] = {
      {"<twitlonger><post><content>The whole @bob text &amp; more</content></post></twitlonger>", true},
      {"<twitlonger><post><content>cut off", false},
      {"<!DOCTYPE t [<!ENTITY x \"boom\">]><t><content>&x;</content></t>", false},
      {"<t><content>&undeclared;</content></t>", false},
      {"<t><other>no content</other></t>", false},
      {"not xml at all", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // The first case replaces the page, so the short one is put back before each round.
    screen->loadPanePage(shortPage);
    for (int id : responders) TestResponder::remove(id);
    responders.clear();
    // The empty method accepts whatever method the client uses, and "abc" is the key at the end of
    // the followed address.
    answer("", "abc", 200, c.reply);
    EXPECT_FALSE(follow("http://tl.gd/abc"));
    ASSERT_TRUE(screen->twitLongerClient);
    EXPECT_EQ(lastNotice(), "Loading Full Text");
    EXPECT_FALSE(follow("http://tl.gd/abc")) << "a second fetch meanwhile is refused";
    ASSERT_TRUE(clock.runUntil([&] { return !screen->twitLongerClient; }, 20));
    if (!c.replaces) {
      EXPECT_EQ(screen->tweetContent->html(), shortPage);
      continue;
    }
    const std::string page = screen->tweetContent->html();
    // The full text goes through the same linking as a short one: "@bob" becomes a profile link,
    // and "&amp;" is read from the XML as "&" and escaped once more for the page.
    EXPECT_NE(page.find("The whole <a href = 'profile://bob'><span dir=\"auto\">@bob</span></a> text &amp; more"), std::string::npos)
        << page;
    // For a status with a position the map link is appended again, this time after the closing
    // html tag and at 60 by 60, where the short page has 48 by 48.
    EXPECT_NE(page.find("</body></html> <a href=\"mapimage://52.5,13.4\"><img border=\"0\" src=\"mapLogo.png\" "
                        "width=\"60\" height=\"60\"/></a>"),
              std::string::npos);
    EXPECT_TRUE(addressesOf(page).parsed);
  }
  // Without a pane status nothing is fetched.
  screen->activeStatus.reset();
  EXPECT_FALSE(follow("http://tl.gd/abc"));
  EXPECT_FALSE(screen->twitLongerClient);
}

// The apostrophe in the name shows the two treatments of the same value: %27 inside the address,
// and unchanged in the visible text.
TEST_F(StatusPaneTest, MailOfAStatusAndOfAPhoto) {
  loadShown({makeStatus({.id = 10, .author = "o'neil", .text = "hi @bob"})});
  UserDefaults::standardUserDefaults().setObject(Value("web.test"), "ServiceWebSecureHost");
  ASSERT_TRUE(tapPane("Email"));
  // Keeps its own hold on the composer, so the mail and the body reference taken below stay valid
  // after finish closes it.
  auto mail = screen->mailComposer;
  ASSERT_TRUE(mail);
  EXPECT_EQ(screen->modalViewController(), mail);
  // U+2068 and U+2069 isolate the names, so a name written from right to left cannot reorder the
  // rest of the subject. The body uses bdi for the same purpose.
  EXPECT_EQ(mail->subject(), "Tweet via \u2068o'neil Name\u2069 (@\u2068o'neil\u2069)");
  EXPECT_TRUE(mail->isBodyHTML());
  const std::string& body = mail->messageBody();
  EXPECT_EQ(body.rfind("<html><body bgcolor=\"#FFFFFF\"><div><div style= \"margin:5px;", 0), 0u);
  EXPECT_NE(body.find("<td><b><bdi>o'neil Name</bdi> (<a href= \"https://web.test/o%27neil\">@o'neil</a>)</b><br>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<br />Sent via <a href=\"http://veltrin.example/\">Veltrin</a></body></html>"),
            std::string::npos);
  EXPECT_TRUE(addressesOf(body).parsed);
  mail->finish(platform::ui::MailComposeViewController::Sent);
  EXPECT_FALSE(screen->modalViewController());

  // A photo: attached as JPEG when there is one; a failed send shows its notice for 1.0 s.
  auto image = platform::graphics::Image::create(8, 8);
  shell.photoMail = nullptr;
  screen->emailPhoto(&image);
  ASSERT_EQ(screen->mailComposer->attachments().size(), 1u);
  EXPECT_EQ(screen->mailComposer->attachments()[0].mimeType, "image/jpeg");
  EXPECT_EQ(screen->mailComposer->attachments()[0].fileName, "TwitterPhoto.jpeg");
  EXPECT_EQ(screen->mailComposer->subject(), "Photo via Veltrin");
  screen->mailComposer->finish(platform::ui::MailComposeViewController::Failed);
  EXPECT_EQ(lastNotice(), "Error Sending!");
  const int hidden = shell.hidden;
  clock.advance(1.0);
  EXPECT_GT(shell.hidden, hidden);
  // Without an image the composer still opens, only with no attachment.
  screen->emailPhoto(nullptr);
  EXPECT_TRUE(screen->mailComposer->attachments().empty());
}

// Replies that are not JSON, lack the translation or hold it as a number all end in the same
// notice. In a good reply the character references are decoded, so &#128512; arrives as the four
// UTF-8 bytes of U+1F600.
TEST_F(StatusPaneTest, TranslationFailuresShowTheirNoticeAndNoAlert) {
  loadShown({makeStatus({.id = 10, .text = "a & b #c + d = e"})});
  UserDefaults::standardUserDefaults().setObject(Value("translate.test"), StatusTranslator::kHostKey);
  struct Case {
    const char* reply;
    const char* alert;  // nullptr: the failure notice
  };
  const Case cases[] = {
      {"{\"responseData\":{\"translatedText\":\"it&#39;s &#128512;\"}}", "it's \xF0\x9F\x98\x80"},
      {"not json", nullptr},
      {"{\"responseStatus\":400}", nullptr},
      {"{\"responseData\":{\"translatedText\":5}}", nullptr},
      {"{\"responseData\":null}", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    for (int id : responders) TestResponder::remove(id);
    responders.clear();
    answer("GET", "translate.test", 200, c.reply);
    // Cleared in each round, so the single request expected below belongs to this round's taps.
    TestResponder::clearAnsweredRequests();
    ASSERT_TRUE(tapPane("Translate"));
    EXPECT_EQ(lastNotice(), "Translating...");
    ASSERT_TRUE(tapPane("Translate"));  // a second one meanwhile is ignored
    // The request waits for a short timer, so the clock is moved past it first. The wait then ends
    // when both the translator and the timer are gone.
    clock.advance(0.05);
    ASSERT_TRUE(clock.runUntil([&] { return !screen->translator && !screen->translateTimer; }, 20));
    ASSERT_EQ(TestResponder::answeredRequests().size(), 1u);
    const std::string address = TestResponder::answeredRequests()[0].url().absoluteString();
    EXPECT_NE(address.find("/ajax/services/language/translate?v=1.0&langpair=%7C"), std::string::npos) << address;
    // Characters with a meaning in a query are percent-encoded. A bare "&" or "#" in the text
    // would end the q parameter early, and a bare "+" could be read as a blank.
    EXPECT_NE(address.find("&q=a%20%26%20b%20%23c%20%2B%20d%20%3D%20e"), std::string::npos) << address;
    auto alerts = platform::ui::AlertView::visibleAlerts();
    if (c.alert) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0]->title(), "Translation");
      EXPECT_EQ(alerts[0]->message(), c.alert);
      EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"OK"});
      alerts[0]->dismissWithClickedButtonIndex(0, false);
    } else {
      EXPECT_TRUE(alerts.empty());
      EXPECT_EQ(lastNotice(), "Error Translating!");
    }
  }
}

// The pane shows status 20 while the row's sheet belongs to status 10, so "&q=row" proves that the
// row's own text was sent.
TEST_F(StatusPaneTest, ARowTranslatesItsOwnStatusAndLeavingCancels) {
  loadShown({makeStatus({.id = 20, .text = "pane"}), makeStatus({.id = 10, .text = "row"})});
  UserDefaults::standardUserDefaults().setObject(Value("translate.test"), StatusTranslator::kHostKey);
  answer("GET", "translate.test", 200, "{\"responseData\":{\"translatedText\":\"done\"}}");
  TestResponder::clearAnsweredRequests();
  ASSERT_TRUE(tapRowReply(1));
  ASSERT_TRUE(tapSheet("Translate"));
  clock.advance(0.05);
  ASSERT_TRUE(clock.runUntil([&] { return !platform::ui::AlertView::visibleAlerts().empty(); }, 20));
  EXPECT_NE(TestResponder::answeredRequests()[0].url().absoluteString().find("&q=row"), std::string::npos);
  platform::ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);

  // Leaving the screen before the timer fires: no request, no alert.
  TestResponder::clearAnsweredRequests();
  ASSERT_TRUE(tapPane("Translate"));
  EXPECT_EQ(lastNotice(), "Translating...");
  // Leaving before the clock moves catches the translation while only its timer is waiting. The 11
  // seconds that follow are far more than the timer needs, so a request that was merely delayed
  // would show up.
  screen->viewWillDisappear(false);
  clock.advance(11);
  EXPECT_TRUE(TestResponder::answeredRequests().empty());
  EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
}

}  // namespace
}  // namespace veltrin::testing

namespace veltrin::testing {
namespace {

// The home screen in a portrait window, as a person holds the tablet.
class PortraitPaneTest : public StatusPaneTest {};

// Follows one portrait visit from start to end: choosing a row slides the pane out, its toolbar
// shows each action once, and the hide button brings the list back to 44. The text names nobody,
// so the reply opens the composer without a sheet.
TEST_F(PortraitPaneTest, TheChosenStatusesToolbarShowsItsActionsAndCoversThePaneAgain) {
  shell.orientation = 0;
  loadWith({makeStatus({.id = 30, .text = "hello"}), makeStatus({.id = 20, .text = "there"})}, -1);
  putOnScreen();
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, platform::ui::IndexPath::forRow(0, 0)));
  // One second is longer than the slide of 0.4 seconds, so the toolbar stands in its final place
  // before it is searched and tapped.
  platform::ui::TestDriver::advance(1);
  ASSERT_TRUE(screen->sliden);
  for (const char* icon : {"reply.png", "rticon.png", "dmicon.png", "emailicon.png", "translateicon.png"})
    EXPECT_EQ(ControlFinder::all(*window, ControlFinder::Query::image(icon)).size(), 1u) << icon;
  shell.made.clear();
  ASSERT_TRUE(ControlFinder::byImage(*window, "reply.png").tap());
  EXPECT_EQ(lastMade(), "composer:Reply:30");
  if (screen->modalViewController()) screen->dismissModalViewControllerAnimated(false);

  ASSERT_TRUE(ControlFinder::byImage(*window, "hidetopicon.png").tap());
  platform::ui::TestDriver::advance(1);
  EXPECT_FALSE(screen->sliden) << "the list covers the pane again";
  EXPECT_DOUBLE_EQ(screen->tableView->frame().origin.y, 44);
}

}  // namespace
}  // namespace veltrin::testing
