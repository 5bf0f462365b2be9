// The search tab's result pane: its buttons and the rows' sheet act on results, its links open screens,
// mail needs a sender, and the tab's searches and the pane's requests never run at once.
#include <gtest/gtest.h>

#include <functional>

#include "SearchTestSupport.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/Window.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;
using platform::ui::MailComposeViewController;

// Expected entries in shell.made spell the composer kind as a number, so the enum values are cast
// once here and joined into strings with std::to_string.
constexpr int kReplyAll = static_cast<int>(ComposeKind::ReplyAll);
constexpr int kReply = static_cast<int>(ComposeKind::ReplySingle);
constexpr int kDirect = static_cast<int>(ComposeKind::DirectMessage);
constexpr int kQuote = static_cast<int>(ComposeKind::QuoteRetweet);

class SearchViewPaneTest : public SearchScreenTest {
 protected:
  // The reply is queued before updateSearch asks for it, and settle() lets it arrive. That leaves
  // result 1 by bob, with a mention and no place, and result 2 by dave, with coordinates. The
  // window comes last, so each test starts with both rows loaded.
  void SetUp() override {
    SearchScreenTest::SetUp();
    load();
    service.reply(std::string("{\"results\":[") + resultJSON(1, "bob", "hi @carol") + "," +
                  resultJSON(2, "dave", "", R"("geo":{"coordinates":[48.85,2.35]})") + "]}");
    screen->updateSearch("x");
    settle();
    ASSERT_EQ(screen->searchResults.size(), 2u);
    shown = std::make_unique<ScreenWindow>(screen);
  }
  // The mail switch is static and outlives the fixture, so it goes back to true here even when a
  // test stops halfway at a failed ASSERT.
  void TearDown() override {
    shown.reset();
    MailComposeViewController::setCanSendMail(true);
    SearchScreenTest::TearDown();
  }
  // Taps a result row where a finger would, which uncovers the pane in portrait.
  bool tapRow(int row) {
    auto cell = screen->tableView->cellForRow(IndexPath::forRow(row, 0));
    if (!cell) return false;
    return FoundControl(cell, cell->bounds(), nullptr, -1, "row " + std::to_string(row)).tap();
  }
  // The pane's toolbar buttons go by their names.
  bool tapPane(const std::string& name) { return ControlFinder::byAccessibilityLabel(shown->window(), name).tap(); }
  bool tapSheet(const std::string& title) { return ControlFinder::byTitle(shown->window(), title).tap(); }
  // Opens a row's own sheet from its reply button.
  bool tapRowReply(int row) {
    // The search for the image stays inside this one cell, so the same button in another row
    // cannot be the one tapped.
    auto cell = screen->tableView->cellForRow(IndexPath::forRow(row, 0));
    return cell && ControlFinder::byImage(*cell, "reply2.png").tap();
  }
  // False means the web view must not load the address itself. That holds for a link the pane
  // opened and for one it refused, and an address that makes no request gives false too, so
  // callers also check what was opened.
  bool follow(const std::string& address) {
    auto request = platform::net::URLRequest::create(address);
    if (!request) return false;
    return screen->webViewShouldStartLoadWithRequest(*screen->tweetContent, *request, 0, false);
  }
  std::string lastMade() const { return shell.made.empty() ? std::string() : shell.made.back(); }
  void closeModal() { screen->dismissModalViewControllerAnimated(false); }

  ScriptedService service{"/search.json"};
  std::unique_ptr<ScreenWindow> shown;
};

TEST_F(SearchViewPaneTest, ChoosingARowUncoversThePaneToolbarAndItsButtonsTakeTaps) {
  ASSERT_TRUE(tapRow(0));
  EXPECT_TRUE(screen->sliden);
  // The table's top edge moves from 44 down to 351 to uncover the pane, and Hide brings it back to
  // 44.
  EXPECT_EQ(screen->tableView->frame().origin.y, 351);
  for (const char* name : {"Reply", "Retweet", "Message", "Email", "Translate", "Hide"}) {
    SCOPED_TRACE(name);
    auto control = ControlFinder::byAccessibilityLabel(shown->window(), name);
    ASSERT_TRUE(control);
    // Both rectangles are in window coordinates, the null view standing for the window, so a
    // button's bottom edge can be compared with the table's top edge.
    EXPECT_LE(control.frameInWindow().maxY(), screen->tableView->convertRectToView(screen->tableView->bounds(), nullptr).minY())
        << "the table covers it";
  }
  ASSERT_TRUE(tapPane("Retweet"));
  ASSERT_TRUE(tapSheet("Quoted Retweet (RT)"));
  EXPECT_EQ(lastMade(), "composer:" + std::to_string(kQuote) + ":1");
  closeModal();
  ASSERT_TRUE(tapPane("Hide"));
  EXPECT_FALSE(screen->sliden);
  EXPECT_EQ(screen->tableView->frame().origin.y, 44);
}

TEST_F(SearchViewPaneTest, TheShownResultIsThePanesResult) {
  // No row has been tapped yet: the search alone gives the pane its first result.
  EXPECT_EQ(screen->pane->activeStatus, screen->searchResults[0]);
  screen->goToNextTweet();
  EXPECT_EQ(screen->pane->activeStatus, screen->searchResults[1]);
  EXPECT_NE(screen->tweetContent->html().find("mapimage://48.85,2.35"), std::string::npos);
}

TEST_F(SearchViewPaneTest, PaneButtonsAndTheRowSheetOpenComposersOnTheirResult) {
  ASSERT_TRUE(tapRow(0));
  ASSERT_TRUE(tapPane("Reply"));
  // Reply only puts up a sheet; the composer is made once a choice is tapped. Message, further
  // down, opens its composer directly.
  ASSERT_TRUE(screen->pane->actionSheet);
  ASSERT_TRUE(tapSheet("Reply All"));
  EXPECT_EQ(lastMade(), "composer:" + std::to_string(kReplyAll) + ":1");
  EXPECT_EQ(screen->modalViewController()->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
  closeModal();

  ASSERT_TRUE(tapPane("Message"));
  EXPECT_EQ(lastMade(), "composer:" + std::to_string(kDirect) + ":1");
  closeModal();

  const struct {
    const char* choice;
    int kind;
  } rows[] = {{"Reply", kReply}, {"Reply All", kReplyAll}, {"Direct Message", kDirect}, {"Quoted Retweet (RT)", kQuote}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.choice);
    // Row 0 was the row chosen in the table, yet the composers must end in ":2": a row's sheet
    // acts on that row's own result.
    ASSERT_TRUE(tapRowReply(1));
    ASSERT_TRUE(tapSheet(row.choice));
    EXPECT_EQ(lastMade(), "composer:" + std::to_string(row.kind) + ":2");
    closeModal();
  }
}

// The pane's sheets and photo viewer are the screen's sheet and popover: a turn closes them.
TEST_F(SearchViewPaneTest, ATurnClosesThePanesSheetAndPhotoViewer) {
  using platform::ui::ControllerTestDriver;
  using platform::ui::Device;
  ASSERT_TRUE(tapRow(0));
  // The reply sheet opens from the pane's toolbar upright and from its side strip lying down.
  const struct {
    int from, to;
    // Each lambda has its own type, so std::function is what lets both sit in one array.
    std::function<bool()> openSheet;
  } turns[] = {
      {Device::Portrait, Device::LandscapeLeft, [&] { return tapPane("Reply"); }},
      {Device::LandscapeLeft, Device::Portrait, [&] { return shown->tap(ControlFinder::Query::image("sideReplyButton2.png")); }},
  };
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.from);
    ControllerTestDriver::rotate(turn.from);
    ASSERT_TRUE(turn.openSheet());
    // The pointer is copied before the turn, so the sheet can still be asked about its visibility
    // whatever the pane does with its own member.
    const auto sheet = screen->pane->actionSheet;
    ASSERT_TRUE(sheet && sheet->isVisible());
    ControllerTestDriver::rotate(turn.to);
    EXPECT_FALSE(sheet->isVisible()) << "the sheet closes with the turn";

    // Turning back repeats the same turn for the photo. The first round ends in LandscapeLeft,
    // which is where the second begins.
    ControllerTestDriver::rotate(turn.from);
    EXPECT_FALSE(follow("http://twitpic.com/abc"));
    const auto photo = screen->pane->popoverController;
    ASSERT_TRUE(photo && photo->isPopoverVisible());
    ControllerTestDriver::rotate(turn.to);
    EXPECT_FALSE(photo->isPopoverVisible()) << "the photo closes with the turn";
  }
  ControllerTestDriver::rotate(Device::Portrait);
}

TEST_F(SearchViewPaneTest, LinksInThePaneOpenTheirScreens) {
  // In the refused map link, 1e999 is beyond the range of a double and "x" is no number.
  const struct {
    std::string address;
    std::string opened;  // empty: refused, nothing opens
  } links[] = {
      {"mapimage://48.85,2.35", "map:48.85,2.35"},
      {"profile://carol", "profile:carol"},
      {"http://example.test/page", "browser:http://example.test/page"},
      {"mapimage://1e999,x", ""},
      {"profile://../x", ""},
      {"javascript:alert(1)", ""},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.address);
    // Without the clearing, a refused link would still show the entry of the link before it, such
    // as the browser's, and lastMade() could not come back empty.
    shell.made.clear();
    EXPECT_FALSE(follow(link.address));
    EXPECT_EQ(lastMade(), link.opened);
    closeModal();
  }
}

TEST_F(SearchViewPaneTest, MailWaitsForASender) {
  ASSERT_TRUE(tapRow(0));
  MailComposeViewController::setCanSendMail(false);
  ASSERT_TRUE(tapPane("Email"));
  // Mail is tried by both routes, the pane's button and the row's sheet, before checking that
  // neither made a composer.
  ASSERT_TRUE(tapRowReply(1));
  ASSERT_TRUE(tapSheet("Email Tweet"));
  EXPECT_FALSE(screen->pane->mailComposer);
  EXPECT_FALSE(screen->modalViewController());
  EXPECT_EQ(shell.notices.back(), "Error Sending!");

  MailComposeViewController::setCanSendMail(true);
  ASSERT_TRUE(tapPane("Email"));
  ASSERT_TRUE(screen->pane->mailComposer);
  // The name sits between the Unicode marks U+2068 and U+2069, which keep a right-to-left name
  // from reordering the text around it. It is bob although dave's row sheet was used last: that
  // sheet leaves the pane's result alone.
  EXPECT_EQ(screen->pane->mailComposer->subject(), "Tweet via \u2068bob\u2069");
  EXPECT_EQ(screen->modalViewController(), screen->pane->mailComposer);
}

TEST_F(SearchViewPaneTest, SearchesAndPaneRequestsTakeTurns) {
  // The path ends in 1, the ID of the result the pane shows after the search.
  ScriptedService favourites{"/favorites/create/1.json"};
  screen->toggleFave();
  EXPECT_EQ(shell.notices.back(), "Marking as Favorite");
  // Counted after the search in SetUp, so only a request from the refresh below could raise it.
  const auto searchesBefore = service.requests.size();
  screen->doRefresh();  // refused while the favourite is on its way
  ASSERT_TRUE(clock.runUntil([&] { return !screen->pane->twitterClient; }, 20));
  EXPECT_EQ(service.requests.size(), searchesBefore);
  EXPECT_TRUE(screen->searchResults[0]->isFave());
  ASSERT_EQ(favourites.requests.size(), 1u);

  // A search in flight holds the request: the pane's favourite and retweet start nothing.
  screen->doRefresh();
  ASSERT_TRUE(screen->twitterClient);
  // A favourite that starts posts its notice at once, as seen above, so an unchanged count shows
  // that neither call began.
  const auto notices = shell.notices.size();
  screen->toggleFave();
  screen->retweetNormalWithStatus(screen->searchResults[1]);
  EXPECT_EQ(shell.notices.size(), notices);
  settle();
  EXPECT_FALSE(screen->pane->twitterClient);
  // Still one after settling: the refused favourite was dropped, not kept to be sent after the
  // search.
  EXPECT_EQ(favourites.requests.size(), 1u);
}

TEST_F(SearchViewPaneTest, ANewSearchFromATagDropsThePanesResult) {
  EXPECT_FALSE(follow("hash://news"));
  EXPECT_EQ(screen->searchTerm, "news");
  // Checked before settle(), so the old result goes when the new search starts, not when its reply
  // comes.
  EXPECT_FALSE(screen->pane->activeStatus);
  // With no result in the pane, both actions must return without opening a composer.
  screen->replyToTweet();
  screen->dmTweet();
  EXPECT_TRUE(shell.made.empty());
  settle();
}

}  // namespace
}  // namespace veltrin::testing
