/*
 * Checks the screen that shows one list's tweets: what it asks of the service, how replies are
 * merged, pulling to refresh, failure notices, avatars, ages and how the screen looks when drawn.
 * Most tests go through open(), which queues the first reply, loads the view and moves the clock
 * past the timer that delays the first load. After that a test queues a reply, starts a refresh or
 * Load More, and lets it settle. Tests about drawing build their own window or sheet, because
 * open() gives the screen neither.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "Classes/api/KWJSON.h"
#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/lists/ListStatusesViewController.h"
#include "ListsTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "support/CompactRowText.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;

// The service's creation text of a moment `seconds` before now.
std::string createdAgo(long long seconds) {
  // Whole seconds are enough here, and a negative `seconds` gives a moment in the future.
  const std::time_t when = static_cast<std::time_t>(platform::foundation::Clock::now()) - seconds;
  std::tm parts{};
  // Broken down as UTC, which is what the fixed +0000 in the text below states.
  gmtime_r(&when, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a %b %d %H:%M:%S +0000 %Y", &parts);
  return text;
}

// Fixture for a single timeline of carol's list "news". The screen stands alone, without a
// navigation controller or window, unless a test adds them.
class ListStatusesTest : public ListScreenTest {
 protected:
  // Expects an empty request log and then waits for exactly one entry, so a test that opens a
  // second screen has to clear the log in between. A failed ASSERT leaves only this helper, not
  // the test that called it.
  void open(const std::string& firstReply) {
    statuses.reply(firstReply);
    screen = ListStatusesViewController::initWithList(
        std::make_shared<ListItem>(KWJSON().objectWithString(listItemJSON(-9, "news", "carol")).value()));
    screen->view();
    EXPECT_TRUE(statuses.requests.empty()) << "the first load waits for its timer";
    clock.advance(0.01);
    ASSERT_TRUE(clock.runUntil([&] { return statuses.requests.size() == 1 && !screen->twitterClient; }, 20));
  }
  // The screen is let go while the base fixture's services are still up. Left to the member's own
  // destruction, it would outlive them.
  void TearDown() override {
    screen.reset();
    ListScreenTest::TearDown();
  }
  // Includes the Load More row, so 3 tweets give 4 rows, while an empty list gives 0.
  int rows() { return screen->tableView->numberOfRowsInSection(0); }

  ScriptedReplies statuses{"/statuses.json"};
  std::shared_ptr<ListStatusesViewController> screen;
};

TEST_F(ListStatusesTest, TheFirstLoadAndTheRefreshesAskWhatTheListNeeds) {
  open(listJSON({30, 20, 10}));
  EXPECT_NE(statuses.requests[0].url.find("/1/carol/lists/-9/statuses.json"), std::string::npos);
  // Nothing is held yet, so there is no newest tweet to ask from, and the first load asks for 100.
  EXPECT_EQ(statuses.param(0, "since_id"), std::nullopt);
  EXPECT_EQ(statuses.param(0, "count"), "100");
  EXPECT_EQ(screen->navigationItem()->title(), "List's Tweets");
  EXPECT_EQ(rows(), 4);
  EXPECT_DOUBLE_EQ(screen->heightForRow(*screen->tableView, IndexPath::forRow(3, 0)), 56);
  // The badge counts the tweets that came, without the Load More row.
  EXPECT_EQ(screen->tabBarItem()->badgeValue(), "3");

  statuses.reply(listJSON({9, 8}));
  // Row 3 is Load More under three tweets. It asks for max_id 9, one below the oldest held ID 10,
  // because max_id includes the tweet it names and 10 would come twice.
  screen->didSelectRow(*screen->tableView, IndexPath::forRow(3, 0));
  settle(screen);
  EXPECT_EQ(statuses.param(1, "max_id"), "9");
  EXPECT_EQ(statuses.param(1, "page"), "1");
  EXPECT_EQ(statuses.param(1, "count"), "20");
  EXPECT_EQ(rows(), 6);

  // 99 go on top, 100 replace the list.
  std::vector<std::uint64_t> ids;
  // IDs run from 1000 down to 901, newest first as the service sends them.
  for (int i = 0; i < 100; ++i) ids.push_back(1000 - static_cast<std::uint64_t>(i));
  statuses.reply(listJSON(std::vector<std::uint64_t>(ids.begin(), ids.begin() + 99)));
  screen->getTimeline();
  settle(screen);
  EXPECT_EQ(statuses.param(2, "since_id"), "30");
  // The 99 new tweets join the 3 + 2 already held. A reply shorter than the 100 asked for reaches
  // down to the held tweets, so nothing is missing between them.
  EXPECT_EQ(screen->listStatuses.size(), 104u);
  // A full 100 may have left tweets out between its last one and those held, so the old rows are
  // dropped and exactly 100 remain. This also avoids doubles, as 99 of these IDs are already in
  // the list.
  statuses.reply(listJSON(ids));
  screen->getTimeline();
  settle(screen);
  EXPECT_EQ(screen->listStatuses.size(), 100u);

  screen->didSelectRow(*screen->tableView, IndexPath::forRow(0, 0));
  ASSERT_EQ(listsShell.pushedTweets.size(), 1u);
  EXPECT_EQ(listsShell.pushedTweets[0]->ID(), 1000u);
}

TEST_F(ListStatusesTest, AnEmptyListShowsNoRowsAndFailuresKeepTheRows) {
  open("[]");
  EXPECT_EQ(rows(), 0);
  // Neither a null nor a tweet without an author can be shown. Both are skipped, and with no
  // tweets left there is no Load More row either.
  statuses.reply("[null,{\"id_str\":\"5\",\"text\":\"no author\"}]");
  screen->getTimeline();
  settle(screen);
  EXPECT_EQ(rows(), 0);
  statuses.reply(listJSON({30}));
  screen->getTimeline();
  settle(screen);
  // With an error text in the reply the notice shows that text; the bare {} further down falls
  // back on the screen's own wording.
  statuses.reply("{\"error\":\"Not yours\"}", 403);
  screen->getTimeline();
  settle(screen);
  EXPECT_EQ(shell.notices.back(), "Not yours");
  statuses.reply("{}", 500);
  screen->getOlderTweets();
  settle(screen);
  EXPECT_EQ(shell.notices.back(), "Error Loading tweets!");
  // The tweet 30 and Load More, both still there after two failures.
  EXPECT_EQ(rows(), 2);
}

// A second failure while the first one's notice is up takes its place and shows for its own whole time:
// the first one's timer closes nothing.
TEST_F(ListStatusesTest, ANewFailureReplacesTheLastOneAndStaysItsWholeSecond) {
  open(listJSON({30}));
  auto& table = *screen->tableView;
  statuses.reply("{\"error\":\"Not yours\"}", 403);
  // Pulled to just the threshold and released, which starts the refresh that is refused.
  table.beginDragging();
  table.dragTo({0, -65});
  table.endDragging(false);
  settle(screen);
  ASSERT_EQ(shell.notice, "Not yours");

  // Half of the first notice's second is gone when the second failure comes.
  clock.advance(0.5);
  statuses.reply("{}", 500);
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(table, IndexPath::forRow(1, 0)));  // Load More
  settle(screen);
  EXPECT_EQ(shell.notice, "Error Loading tweets!");
  EXPECT_TRUE(shell.droppedNotices.empty());
  // At least 0.5 + 0.6 = 1.1 seconds after the first notice, but only 0.6 into the second, so a
  // timer left from the first would have closed it by now.
  clock.advance(0.6);
  EXPECT_EQ(shell.notice, "Error Loading tweets!") << "still up when the first failure's second is over";
  // The second notice is now 1.1 seconds old and has had its time.
  clock.advance(0.5);
  EXPECT_FALSE(shell.noticeUp);
}

TEST_F(ListStatusesTest, APullRefreshesFromSixtyFivePointsDown) {
  open(listJSON({30}));
  auto& table = *screen->tableView;
  table.beginDragging();
  // One point short: the refresh needs an offset of -65 or further down at the moment of release.
  table.dragTo({0, -64});
  table.endDragging(false);
  EXPECT_FALSE(screen->twitterClient) << "short of the threshold";
  EXPECT_EQ(statuses.requests.size(), 1u);

  table.beginDragging();
  // Past the threshold the header changes while the finger is still down. Going back to exactly
  // -65 before release shows that the limit itself still counts.
  table.dragTo({0, -66});
  EXPECT_EQ(screen->PullRefreshNoTimeView->state(), PullHeaderPulling);
  table.dragTo({0, -65});
  table.endDragging(false);
  ASSERT_TRUE(screen->twitterClient);
  EXPECT_TRUE(screen->isReloading());
  // The inset holds the table 60 points down so that the header stays in sight while the request
  // runs.
  EXPECT_DOUBLE_EQ(table.contentInset().top, 60);
  EXPECT_EQ(screen->PullRefreshNoTimeView->state(), PullHeaderLoading);
  settle(screen);
  EXPECT_FALSE(screen->isReloading());
  EXPECT_EQ(screen->PullRefreshNoTimeView->state(), PullHeaderNormal);
}

TEST_F(ListStatusesTest, ARefreshClearsTheBadgeAndAPullCanBeEndedWithoutItsReply) {
  open(listJSON({30, 20}));
  ASSERT_EQ(screen->tabBarItem()->badgeValue(), "2");
  EXPECT_EQ(screen->getTableIndexes().size(), 3u) << "both rows and Load More are in sight";
  statuses.reply(listJSON({40}));
  screen->doRefresh();
  // The badge goes when the refresh starts, so this is read before the reply is let in.
  EXPECT_EQ(screen->tabBarItem()->badgeValue(), std::nullopt);
  settle(screen);
  EXPECT_EQ(statuses.param(1, "since_id"), "30");
  // One new tweet, the two held ones and Load More.
  EXPECT_EQ(rows(), 4);

  auto& table = *screen->tableView;
  table.beginDragging();
  table.dragTo({0, -66});
  table.endDragging(false);
  ASSERT_TRUE(screen->isReloading());
  // Emptied so that the last entry below comes from ending the pull and not from the drag before
  // it.
  platform::ui::AnimationLog::clear();
  // Called while the request is still running: the header and inset go back without waiting for
  // the reply.
  screen->dataSourceDidFinishLoadingNewData();
  EXPECT_FALSE(screen->isReloading());
  EXPECT_EQ(screen->PullRefreshNoTimeView->state(), PullHeaderNormal);
  EXPECT_DOUBLE_EQ(table.contentInset().top, 0);
  ASSERT_FALSE(platform::ui::AnimationLog::entries().empty());
  EXPECT_DOUBLE_EQ(platform::ui::AnimationLog::entries().back().duration, 5.0);
  // The pull's request was never awaited above, so it is finished here before the screen is torn
  // down.
  settle(screen);
}

TEST_F(ListStatusesTest, AvatarsAreRoundedAt72AndLargeImagesCutTo48) {
  using platform::graphics::Size;
  // The content does not matter to these cases, only the size, so a blank image will do.
  auto image = [](double width, double height) {
    return platform::graphics::GraphicsContext(Size{width, height}).makeImage();
  };
  struct Case {
    double width, height;
    Size resized;
  };
  // One side over 48 is enough to give a full 48 by 48, whatever the proportions: 49x20 does,
  // while 48x30 keeps its size because neither side exceeds 48.
  for (const Case& c : {Case{100, 60, {48, 48}}, Case{60, 100, {48, 48}}, Case{49, 20, {48, 48}},
                        Case{48, 30, {48, 30}}, Case{20, 48, {20, 48}}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto resized = ListStatusesViewController::resizeImage(image(c.width, c.height));
    EXPECT_DOUBLE_EQ(resized.size().width, c.resized.width);
    EXPECT_DOUBLE_EQ(resized.size().height, c.resized.height);
  }
  // A null image passes through as null instead of becoming an empty picture.
  EXPECT_TRUE(ListStatusesViewController::resizeImage(platform::graphics::Image()).isNull());
  const auto rounded = ListStatusesViewController::convertImage(image(48, 48));
  EXPECT_DOUBLE_EQ(rounded.size().width, 72);
  EXPECT_DOUBLE_EQ(rounded.size().height, 72);
}

// A long status lies wholly inside its row in a list opened from a profile, whose sheet keeps its width
// when the screen turns: read from the drawn row, every line of the text shows inside the row.
TEST_F(ListStatusesTest, ALongStatusLiesWhollyInsideItsRowInEitherOrientation) {
  const std::string text =
      "The pamphlets of the nineteenth century were printed in tiny type, read in cellars by candlelight, "
      "and the counterrevolutionary committees met at dawn by the harbour";
  std::string first = statusJSON(30);
  // Nine characters are the length of "status 30", so only the text is exchanged and the JSON
  // around it stays valid.
  first.replace(first.find("status 30"), 9, text);
  open("[" + first + "," + statusJSON(20) + "]");
  window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();
  auto root = std::make_shared<platform::ui::ViewController>();
  platform::ui::ViewController::setRootViewController(*window, root);
  auto sheet = std::make_shared<platform::ui::NavigationController>(screen);
  // The sheet is presented over a root in a real window, so that turning the device reaches it the
  // way it does in use.
  sheet->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
  root->presentModalViewController(sheet, false);
  for (int orientation : {platform::ui::Device::LandscapeLeft, platform::ui::Device::Portrait}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    platform::ui::ControllerTestDriver::rotate(orientation);
    // The rows are made again after the turn and then drawn, because the check reads what was
    // drawn last.
    screen->tableView->reloadData();
    platform::ui::TestDriver::layoutAndDisplayWindows();
    auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(screen->tableView->cellForRow(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(CompactRowText::showsWhole(*cell, 4));
  }
  // Ends the presentation, so that the root no longer holds the sheet and the screen in it.
  root->dismissModalViewControllerAnimated(false);
}

TEST_F(ListStatusesTest, AgesAreShortAndNamesFollowTheSetting) {
  // Ages are taken against the real clock: each case stays clear of the next unit by more than a slow
  // test's few seconds.
  const std::pair<long long, const char*> ages[] = {
      {50, "50 s"}, {3600, "1 h"}, {2419000, "3 w"}, {2419400, "months"}, {-30, "0 s"}};
  // Four weeks are 2419200 seconds: 2419000 lies 200 below and still reads "3 w", 2419400 lies 200
  // above and reads "months". A time in the future counts as 0 s.
  for (const auto& [seconds, text] : ages) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(ListStatusesViewController::getPostedTime(createdAgo(seconds)), text);
  }
  // An offset other than +0000 is honoured.
  std::string east = createdAgo(120);
  // The text now names a moment 3600 seconds earlier: 120 + 3600 = 3720 seconds ago, which reads
  // "1 h". Were the offset ignored, the age would be about two minutes.
  east.replace(east.find("+0000"), 5, "+0100");
  EXPECT_EQ(ListStatusesViewController::getPostedTime(east), "1 h") << "the same clock time an hour east is an hour older";
  // Text that cannot be read as a date gets the oldest wording instead of an error.
  EXPECT_EQ(ListStatusesViewController::getPostedTime("garbage"), "months");

  // Option 0 shows the screen name and option 1 the full name.
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    shell.nameOption = option;
    open(listJSON({static_cast<std::uint64_t>(40 + option)}));
    auto cell = std::dynamic_pointer_cast<FirstLastExampleTableViewCell>(
        screen->cellForRow(*screen->tableView, IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->firstText(), option == 0 ? "bob" : "bob B.");
    // open() insists on an empty log, so the first pass's request is removed before the second.
    statuses.requests.clear();
  }
}

// A list deleted since its row was listed: its load fails. Once the failure's notice has gone the screen,
// pushed in its sheet over a screen of another colour, draws its own ground (nothing of the screen below
// shows through) and says in its empty list why it is empty, until rows come.
TEST_F(ListStatusesTest, AFailedLoadLeavesTheScreensOwnGroundAndSaysWhyTheListIsEmpty) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme == 0 ? "dark" : "light");
    shell.theme = theme;
    auto below = std::make_shared<platform::ui::ViewController>();
    // Pure red, so that a part of the list's screen left undrawn can be told by its colour in the
    // picture.
    below->view()->setBackgroundColor(platform::graphics::Color::fromRGBA(1, 0, 0, 1));
    ScreenWindow shown(below);
    statuses.reply("{\"error\":\"Not found\"}", 404);
    // Built by hand instead of through open(), since the screen has to be inside its sheet before
    // the first load.
    screen = ListStatusesViewController::initWithList(
        std::make_shared<ListItem>(KWJSON().objectWithString(listItemJSON(-9, "gone", "carol")).value()));
    auto sheet = std::make_shared<platform::ui::NavigationController>(screen);
    sheet->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
    below->presentModalViewController(sheet, false);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    clock.advance(0.01);
    ASSERT_TRUE(clock.runUntil([&] { return !statuses.requests.empty() && !screen->twitterClient; }, 20));
    EXPECT_EQ(shell.notice, "Error Loading tweets!");
    // Just over the second that a notice stays up, so from here on only the screen itself can
    // explain the empty list.
    clock.advance(1.1);
    EXPECT_EQ(shell.notice, "") << "the notice goes after a second";
    EXPECT_EQ(rows(), 0);

    platform::ui::TestDriver::layoutAndDisplayWindows();
    platform::display::ViewRenderer renderer;
    const auto picture = renderer.renderToImage(shown.window());
    const auto area = screen->view()->convertRectToView(screen->view()->bounds(), nullptr);
    int throughBelow = 0;
    // Samples every fourth point in both directions. Strong red with hardly any green or blue can
    // only be the screen below, and a single such point fails the test.
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); y += 4)
      for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); x += 4) {
        const auto p = picture.pixel(x, y);
        if (p.r > 200 && p.g < 60 && p.b < 60) ++throughBelow;
      }
    EXPECT_EQ(throughBelow, 0) << "the screen below shows through the list's screen";

    ASSERT_TRUE(screen->failureWord);
    const auto& word = *screen->failureWord;
    EXPECT_FALSE(word.isHidden());
    EXPECT_EQ(word.text(), "Error Loading tweets!");
    const auto wordArea = word.convertRectToView(word.bounds(), nullptr);
    EXPECT_TRUE(wordArea.minX() >= area.minX() && wordArea.maxX() <= area.maxX() && wordArea.minY() >= area.minY() &&
                wordArea.maxY() <= area.maxY())
        << "the word lies on the screen";
    // Taken two points in from the lower left corner, away from the word, as the colour of the
    // bare ground in this theme.
    const auto ground = picture.pixel(static_cast<int>(area.minX()) + 2, static_cast<int>(area.maxY()) - 2);
    int ink = 0;
    for (int y = static_cast<int>(wordArea.minY()); y < static_cast<int>(wordArea.maxY()); ++y)
      for (int x = static_cast<int>(wordArea.minX()); x < static_cast<int>(wordArea.maxX()); ++x)
        ink += picture.pixel(x, y) == ground ? 0 : 1;
    // Being unhidden with the right text does not prove that the word can be read, so pixels that
    // differ from the ground are counted as well.
    EXPECT_GT(ink, 50) << "the word is drawn";

    // Rows that come take the word away.
    statuses.reply(listJSON({30, 20}));
    screen->getTimeline();
    settle(screen);
    EXPECT_EQ(rows(), 3);
    // The label is hidden and kept, not removed, so it is still there to be asked.
    EXPECT_TRUE(screen->failureWord->isHidden());
    below->dismissModalViewControllerAnimated(false);
    // The sheet is dismissed, the screen dropped and a second let pass, so the next theme starts
    // without this pass's screen.
    screen.reset();
    clock.advance(1);
  }
}

// The service fails the list's load, then answers the person's pull with no rows: the list stays empty and
// no longer says the load failed.
TEST_F(ListStatusesTest, APullAnsweredWithNoRowsTakesTheFailuresWordAway) {
  // Queued before the window is made, since showing the screen there loads its view and starts the
  // timer for the first load.
  statuses.reply("{}", 500);
  screen = ListStatusesViewController::initWithList(
      std::make_shared<ListItem>(KWJSON().objectWithString(listItemJSON(-9, "news", "carol")).value()));
  ScreenWindow shown(screen);
  platform::ui::TestDriver::layoutAndDisplayWindows();
  clock.advance(0.01);
  ASSERT_TRUE(clock.runUntil([&] { return !statuses.requests.empty() && !screen->twitterClient; }, 20));
  clock.advance(1.1);  // the failure's notice has gone
  ASSERT_EQ(rows(), 0);
  // Whether the window as drawn shows the failure's word: its place differs from the list's bare ground.
  auto wordDrawn = [&] {
    platform::ui::TestDriver::layoutAndDisplayWindows();
    const auto picture = platform::display::ViewRenderer().renderToImage(shown.window());
    auto& word = *screen->failureWord;
    const auto area = word.convertRectToView(word.bounds(), nullptr);
    const auto list = screen->tableView->convertRectToView(screen->tableView->bounds(), nullptr);
    // The ground is read from the table's lower left corner in the same picture, so the comparison
    // does not depend on the theme's colours.
    const auto ground = picture.pixel(static_cast<int>(list.minX()) + 2, static_cast<int>(list.maxY()) - 2);
    int ink = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
      for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
        ink += picture.pixel(x, y) == ground ? 0 : 1;
    // All must hold: not hidden, the failure's text, and enough drawn points. The last one also
    // catches a word that something else covers.
    return !word.isHidden() && word.text() == "Error Loading tweets!" && ink > 50;
  };
  ASSERT_TRUE(wordDrawn()) << "the empty list does not say the load failed";

  // A finger pulls the list down past the threshold and lets go.
  statuses.reply("[]");
  auto& table = *screen->tableView;
  const auto inWindow = table.convertRectToView(table.bounds(), nullptr);
  // Starts 40 points below the table's top edge, inside the table, so the touch belongs to its
  // scrolling.
  const platform::graphics::Point start{inWindow.midX(), inWindow.minY() + 40};
  platform::display::TouchTranslator finger;
  double time = platform::foundation::Clock::now();
  finger.press(start, time, 1);
  // Six steps of 20 points make 120 in all, each 0.2 seconds after the last, so the table sees a
  // drag and not one sudden jump.
  for (int step = 1; step <= 6; ++step) finger.move({start.x, start.y + 20.0 * step}, time += 0.2);
  finger.release({start.x, start.y + 120}, time += 0.2);
  ASSERT_TRUE(screen->twitterClient) << "the pull asked nothing";
  settle(screen);
  // Long enough for the header to go back, whose closing animation lasts five seconds, before the
  // window is drawn again.
  clock.advance(5);
  EXPECT_EQ(rows(), 0);
  // The failed first load and the pull, with no further attempt after the empty answer.
  EXPECT_EQ(statuses.requests.size(), 2u);
  EXPECT_FALSE(wordDrawn()) << "the pull's answer left the failure's word over the empty list";
}

}  // namespace
}  // namespace veltrin::testing
