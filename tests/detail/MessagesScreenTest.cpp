// The Messages tab against the stand-in service: received then sent fetch into the lists and the cache,
// one row per correspondent with its count and unread mark, the badge, opening and marking read, deleting
// a conversation as the shell reports it, an account change, and the pull to refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "Classes/detail/ContactDMViewController.h"
#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/MessagesViewController.h"
#include "SampleMessage.h"
#include "platform/display/ViewRenderer.h"
#include "support/GoldenImage.h"
#include "support/controls/ControlFinder.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Window.h"
#include "ServiceScreenTest.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/Label.h"
#include "support/controls/ScreenWindow.h"
#include "support/env/BuildFolders.h"

namespace veltrin {
namespace {

using platform::foundation::Value;
using platform::ui::IndexPath;

// Runs the real screen against the local service with a virtual clock. The shell the tests read,
// `shell_`, holds the received and sent lists, the read flags, the badge and the notices, which
// the screen fills and the tests compare with the rows and the cache.
class MessagesScreenTest : public testing::ServiceScreenTest {
 protected:
  // view() is called for its effect: it builds the table and the bar that the tests go on to use.
  std::shared_ptr<MessagesViewController> loadedScreen() {
    auto screen = std::make_shared<MessagesViewController>();
    screen->view();
    return screen;
  }
  // getMessages() only starts the work, so the clock is run until the screen is no longer busy,
  // for 30 seconds at most. A failed ASSERT in here ends this helper and not the test that called
  // it.
  void fetch(MessagesViewController& screen) {
    screen.getMessages();
    ASSERT_TRUE(clock_.runUntil([&] { return !screen.isBusy(); }, 30)) << "the fetch did not end";
  }
  // The sender, or the recipient when the account itself is the sender. Worked out here so that
  // the expected values do not come from the grouping under test.
  std::string party(const Value& m) const {
    std::string sender = m["sender_screen_name"].stringValue();
    return sender == shell_.username ? m["recipient_screen_name"].stringValue() : sender;
  }
};

TEST_F(MessagesScreenTest, ReceivedThenSentAreStoredGroupedAndCounted) {
  auto screen = loadedScreen();
  fetch(*screen);
  ASSERT_FALSE(shell_.received.empty());
  ASSERT_FALSE(shell_.sent.empty());
  EXPECT_TRUE(shell_.notices.empty());
  // Every received message unread, the badge their number.
  ASSERT_EQ(shell_.readFlags.size(), shell_.received.size());
  EXPECT_EQ(std::accumulate(shell_.readFlags.begin(), shell_.readFlags.end(), 0),
            static_cast<int>(shell_.received.size()));
  EXPECT_EQ(shell_.badge, std::to_string(shell_.received.size()));

  // One row per other party with the number of messages exchanged.
  std::map<std::string, std::size_t> expected;
  // Counted straight from the shell's lists, received and sent together, to be compared with the
  // rows.
  for (const Value& m : shell_.received) ++expected[party(m)];
  for (const Value& m : shell_.sent) ++expected[party(m)];
  auto& table = *screen->tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<int>(expected.size()));
  std::set<std::string> seen;
  for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
    // Asks the screen for each cell itself, so rows outside the visible part are checked as well.
    auto cell = screen->cellForRow(table, IndexPath::forRow(row, 0));
    std::string name = cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kNameTag)->text();
    // The label and otherParty() must agree on the row, since the later tests find conversations
    // through otherParty().
    EXPECT_EQ(name, screen->otherParty(row));
    seen.insert(name);
    EXPECT_EQ(cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kCountTag)->text(),
              std::to_string(expected[name]))
        << name;
    // As nothing has been read yet, a row shows the mark exactly when at least one received
    // message belongs to it; a conversation of sent messages only shows none.
    bool hasReceived = false;
    for (const Value& m : shell_.received) hasReceived |= party(m) == name;
    EXPECT_EQ(!cell->contentView()->viewWithTag(MessagesViewController::kUnreadTag)->isHidden(), hasReceived) << name;
  }
  // With the row count checked above, as many different names as rows means that no correspondent
  // has two.
  EXPECT_EQ(seen.size(), expected.size());

  // The cache holds them all, unread.
  auto stored = shell_.db->loadStoredDMs(shell_.username);
  EXPECT_EQ(stored.messages.size(), shell_.received.size());
  EXPECT_EQ(std::accumulate(stored.readFlags.begin(), stored.readFlags.end(), 0),
            static_cast<int>(shell_.received.size()));
  EXPECT_EQ(shell_.db->loadStoredDMsSent(shell_.username).messages.size(), shell_.sent.size());

  // A second fetch asks only for newer messages and adds nothing.
  std::size_t before = shell_.received.size();
  // The messages are already in the lists, so a fetch that asked for them again and appended them
  // would raise the count.
  fetch(*screen);
  EXPECT_EQ(shell_.received.size(), before);
}

TEST_F(MessagesScreenTest, OpeningMarksReadAndMarkAllClearsEverything) {
  auto screen = loadedScreen();
  fetch(*screen);
  int row = -1;
  // Each match overwrites `row`, so the last unread conversation is taken.
  for (int r = 0; r < screen->tableView()->numberOfRowsInSection(0); ++r)
    if (screen->grouping().sortedHasNew().at(screen->otherParty(r)) == 1) row = r;
  ASSERT_GE(row, 0) << "no unread conversation";
  std::string name = screen->otherParty(row);
  std::size_t fromThem = 0;
  // A bool counts as 0 or 1 here, so this is the number of received messages from that
  // correspondent.
  for (const Value& m : shell_.received) fromThem += party(m) == name;

  auto conversation = screen->openConversation(row);
  ASSERT_TRUE(conversation);
  ASSERT_EQ(shell_.presented.size(), 1u);
  EXPECT_EQ(shell_.presented[0], conversation);
  EXPECT_EQ(conversation->currentContact(), name);
  // Compares pointers: the conversation screen works on the list's own array, so a change made
  // there is seen by the list.
  EXPECT_EQ(conversation->messages(), screen->senders().at(name)) << "the very array";
  EXPECT_EQ(screen->grouping().sortedHasNew().at(name), 0);
  // Only this conversation becomes read. What is left is all received messages less those of this
  // correspondent, in the screen's count and, just below, in the cache.
  int unread = static_cast<int>(shell_.received.size() - fromThem);
  EXPECT_EQ(screen->newCount(), unread);
  auto stored = shell_.db->loadStoredDMs(shell_.username);
  EXPECT_EQ(std::accumulate(stored.readFlags.begin(), stored.readFlags.end(), 0), unread);

  {
    // The window lives in its own block, so it is gone again before the results are checked. The
    // button is found by its picture and tapped as a user would.
    testing::ScreenWindow shown(screen);
    ASSERT_TRUE(shown.tap(testing::ControlFinder::Query::image("markallread.png")));
  }
  EXPECT_EQ(shell_.badge, std::nullopt);
  EXPECT_EQ(std::accumulate(shell_.readFlags.begin(), shell_.readFlags.end(), 0), 0);
  stored = shell_.db->loadStoredDMs(shell_.username);
  EXPECT_EQ(std::accumulate(stored.readFlags.begin(), stored.readFlags.end(), 0), 0);
}

TEST_F(MessagesScreenTest, BadgeFollowsTheSetting) {
  struct Case {
    int setting;
    bool expectNumber;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // Each case starts from empty lists, so the fetch has messages to bring in and the badge has a
    // reason to change.
    shell_.received.clear();
    shell_.sent.clear();
    shell_.readFlags.clear();
    shell_.badgeSetting = c.setting;
    auto screen = loadedScreen();
    // A marker text set after the screen is loaded, so that the check sees only what the fetch
    // does to the badge.
    shell_.badge = "untouched";
    fetch(*screen);
    if (c.expectNumber)
      EXPECT_EQ(shell_.badge, std::to_string(shell_.received.size()));
    else
      EXPECT_EQ(shell_.badge, "untouched");
    screen->markAsRead();
    EXPECT_EQ(shell_.badge, std::nullopt) << "no unread messages: no badge, whatever the setting";
  }
}

TEST_F(MessagesScreenTest, AConversationGoesOnlyWhenEveryMessageWasDeleted) {
  auto screen = loadedScreen();
  fetch(*screen);
  int rows = screen->tableView()->numberOfRowsInSection(0);
  // With at least two rows, one can go while the table still has another.
  ASSERT_GE(rows, 2);
  std::string first = screen->otherParty(0);

  // The row is looked up afresh each time because losing its newest message can move a
  // conversation down the list. The result is -1 when the party has no row, hence the checks
  // before it is used.
  auto rowOf = [&](const std::string& party) {
    for (int row = 0; row < screen->tableView()->numberOfRowsInSection(0); ++row)
      if (screen->otherParty(row) == party) return row;
    return -1;
  };
  auto countShown = [&](const std::string& party) -> std::string {
    auto cell = screen->cellForRow(*screen->tableView(), IndexPath::forRow(rowOf(party), 0));
    return cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kCountTag)->text();
  };
  // The shell confirmed the newest message of the conversation: it is gone from its lists.
  auto confirmNewest = [&] {
    // Conversations run newest first, so the front entry is the newest message; its id finds it in
    // whichever of the shell's lists holds it.
    std::uint64_t id = MessageGrouping::messageID(screen->senders().at(first)->front());
    for (auto* list : {&shell_.received, &shell_.sent}) {
      auto at = std::find_if(list->begin(), list->end(),
                             [&](const Value& m) { return MessageGrouping::messageID(m) == id; });
      if (at == list->end()) continue;
      // The flag goes first, at the same index, so that flags and messages stay in step. `at` is
      // no longer valid once the list itself has been erased from.
      if (list == &shell_.received) shell_.readFlags.erase(shell_.readFlags.begin() + (at - list->begin()));
      list->erase(at);
    }
  };
  // The cases run in this order on one screen: the first two must leave the row in place for the
  // next, and the last one removes it. `oneConfirmed` takes a message out of the shell's lists
  // before the report is given.
  struct Case {
    const char* name;
    bool oneConfirmed;
    DetailAppServices::DeletionReport report;
    bool removed;
  } cases[] = {
      // The shell shows the service's error itself; a second notice would be dropped by the panel anyway.
      {"a partial refusal keeps what is left, with its count", true, {false, ""}, false},
      {"a busy shell leaves the row and says so", false, {false, "Busy"}, false},
      {"every message deleted removes the row", false, {true, ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t shownBefore = shell_.notices.size();
    // Taken anew for each case, since the first one leaves the conversation a message shorter.
    const std::size_t count = screen->senders().at(first)->size();
    screen->tableView()->clearChanges();
    ASSERT_GE(rowOf(first), 0);
    // This only asks the shell to delete; the shell keeps the callback, and the list may not
    // change until it is called.
    screen->commitEditingStyle(*screen->tableView(), platform::ui::TableViewCell::EditingStyle::Delete,
                               IndexPath::forRow(rowOf(first), 0));
    ASSERT_TRUE(shell_.pendingDeletion);
    // The whole conversation is handed to the shell, not just its newest message.
    EXPECT_EQ(shell_.deletedConversations.back().size(), count);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), rows) << "nothing goes before the report";
    // Moved out and then set to null by hand, because a moved-from function is in no defined
    // state. The check for a pending deletion in the next case then sees a new request and not
    // this one.
    auto done = std::move(shell_.pendingDeletion);
    shell_.pendingDeletion = nullptr;
    // Before the report, because the screen takes what is left from the shell's lists when the
    // report arrives.
    if (c.oneConfirmed) confirmNewest();
    done(c.report);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), c.removed ? rows - 1 : rows);
    EXPECT_EQ(screen->senders().contains(first), !c.removed);
    if (c.removed) continue;
    const std::size_t left = c.oneConfirmed ? count - 1 : count;
    EXPECT_EQ(screen->senders().at(first)->size(), left);
    ASSERT_GE(rowOf(first), 0);
    EXPECT_EQ(countShown(first), std::to_string(left));
    // An empty error text means that the list adds no notice of its own. A text such as "Busy" is
    // shown as it is and disappears after one second.
    if (c.report.error.empty()) {
      EXPECT_EQ(shell_.notices.size(), shownBefore) << "no notice of the list's own";
    } else {
      EXPECT_EQ(shell_.notices.back(), c.report.error);
      EXPECT_TRUE(shell_.noticeUp);
      clock_.advance(1.0);
      EXPECT_FALSE(shell_.noticeUp);
    }
  }
}

TEST_F(MessagesScreenTest, AFailedFetchShowsItsNoticeAndEndsThePull) {
  auto screen = loadedScreen();
  auto& table = *screen->tableView();
  // A released drag at −89 does nothing; at −90 the refresh starts with the header inset.
  table.setContentOffset({0, -89});
  // The offset is set by hand and the end of the drag reported directly, which puts the limit to
  // the test one point apart.
  screen->scrollViewDidEndDragging(table, false);
  EXPECT_FALSE(screen->isBusy());
  EXPECT_FALSE(screen->isReloading());

  // Tokens the service does not know, so the received fetch is refused and the failure path runs.
  shell_.api.account = AppShellServices::ActiveAccount{true, "oauth_token=unknown&oauth_token_secret=nothing"};
  table.setContentOffset({0, -90});
  screen->scrollViewDidEndDragging(table, false);
  EXPECT_TRUE(screen->isBusy());
  EXPECT_TRUE(screen->isReloading());
  EXPECT_EQ(table.contentInset().top, MessagesViewController::kRefreshInset);
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 30));
  // Exactly one notice: the failure is not reported a second time for the sent messages.
  EXPECT_EQ(shell_.notices, std::vector<std::string>{MessagesViewController::kLoadingError});
  EXPECT_TRUE(shell_.received.empty());
  EXPECT_TRUE(shell_.sent.empty()) << "no sent fetch after a failed received fetch";
  // The pull has to be undone on failure too, or the header would stay open above the rows.
  EXPECT_FALSE(screen->isReloading());
  EXPECT_EQ(table.contentInset().top, 0);
  clock_.advance(1.0);
  EXPECT_FALSE(shell_.noticeUp);
}

TEST_F(MessagesScreenTest, APullTurnsTheHeaderRefreshesAndStampsTheLastRefresh) {
  auto screen = loadedScreen();
  auto& table = *screen->tableView();
  auto& header = *screen->refreshHeaderView();
  // The header is a subview of the table with its lower edge at 0, the top of the content, so it
  // scrolls into sight only when the table is pulled down.
  ASSERT_EQ(header.superview(), &table);
  EXPECT_EQ(header.frame().maxY(), 0) << "the header waits above the first row";

  // Plays a whole drag through the table, unlike the offsets set by hand in the test above. 60 is
  // short of the limit of 90, and 120 is past it.
  platform::ui::TestDriver::drag(table, {0, -60});
  EXPECT_FALSE(screen->isBusy()) << "a short pull does nothing";
  EXPECT_EQ(header.state(), PullHeaderNormal);

  platform::ui::TestDriver::drag(table, {0, -120});
  EXPECT_TRUE(screen->isBusy());
  EXPECT_TRUE(screen->isReloading());
  EXPECT_EQ(header.state(), PullHeaderLoading);
  EXPECT_EQ(table.contentInset().top, MessagesViewController::kRefreshInset);
  // Waits for both states to end: the fetch, and the header's return to its place.
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy() && !screen->isReloading(); }, 30));
  EXPECT_EQ(header.state(), PullHeaderNormal);
  EXPECT_EQ(table.contentInset().top, 0);
  EXPECT_GT(table.numberOfRowsInSection(0), 0);
  // Stored per account; the header names the account through the timelines' shell, which this test
  // does not install, so the key ends with the empty name.
  const std::string stamp =
      platform::foundation::UserDefaults::standardUserDefaults().stringForKey("RefreshTableView_LastRefresh_DMs_");
  // Only the beginning is compared, as the rest is the time of the refresh; the label must then
  // show exactly the stored text.
  EXPECT_EQ(stamp.rfind("Last Refresh: ", 0), 0u) << stamp;
  EXPECT_EQ(header.lastUpdatedLabel().text(), stamp);
}

TEST_F(MessagesScreenTest, AnAccountChangeRegroupsAndFetches) {
  auto screen = loadedScreen();
  fetch(*screen);
  ASSERT_GT(screen->tableView()->numberOfRowsInSection(0), 0);
  // The shell swaps in the other account's (empty) lists before it tells the screen.
  shell_.received.clear();
  shell_.sent.clear();
  shell_.readFlags.clear();
  screen->changeAccounts();
  // Empty straight after the call, before the service has answered, which shows that the screen
  // regrouped from the lists as they are now and kept no old rows.
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(screen->isBusy());
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 30));
  EXPECT_GT(screen->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(MessagesScreenTest, APickedContactOpensTheMessageComposer) {
  auto screen = loadedScreen();
  screen->doDM("somebody");
  EXPECT_EQ(shell_.composerRecipients, std::vector<std::string>{"somebody"});
  ASSERT_EQ(shell_.presented.size(), 1u);
  EXPECT_EQ(shell_.presented[0]->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
  // Called by hand in place of a composer that has just sent a message.
  shell_.composerRefresh();
  EXPECT_TRUE(screen->isBusy()) << "a sent message refreshes the list";
}

TEST(MessagesToolbarTest, EditNewTweetAndThePickedContact) {
  testing::DetailTestShell shell;
  shell.username = "ann";
  auto screen = std::make_shared<MessagesViewController>();
  auto window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();
  // The taps below find their buttons through this window, so the screen has to be installed in it
  // first.
  platform::ui::ViewController::setRootViewController(*window, screen);
  screen->viewWillAppear(false);
  EXPECT_EQ(screen->titleLabel()->text(), "ann");
  const auto& items = screen->toolBar()->items();
  // The positions matter here: 0 is the edit button, 5 the new-message item and 6 the new-tweet
  // item.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0]->title(), "Edit");
  EXPECT_TRUE(testing::ControlFinder::byImage(*window, "markallread.png")) << "the dark look's pictures";

  items[0]->tap();
  EXPECT_TRUE(screen->tableView()->isEditing());
  // The same item changes its title with the mode, so the reference taken above stays good for the
  // next tap.
  EXPECT_EQ(items[0]->title(), "Done");
  items[0]->tap();
  EXPECT_FALSE(screen->tableView()->isEditing());
  EXPECT_EQ(items[0]->title(), "Edit");

  items[6]->tap();
  ASSERT_EQ(shell.presented.size(), 1u);
  EXPECT_EQ(shell.presented[0]->title(), "composer");
  EXPECT_EQ(shell.presented[0]->modalPresentationStyle(), platform::ui::ViewController::PageSheet);

  // The picker in a popover from the new-message item; a second tap closes it.
  EXPECT_TRUE(testing::ControlFinder::byImage(*window, "dmicon.png").tap());
  ASSERT_TRUE(screen->popoverController());
  EXPECT_TRUE(screen->popoverController()->isPopoverVisible());
  EXPECT_EQ(screen->popoverController()->anchorItem(), items[5].get());
  // The cast checks that the popover holds the contact picker and not some other screen.
  ASSERT_TRUE(std::dynamic_pointer_cast<ContactDMViewController>(screen->popoverController()->contentViewController()));
  // The picker's "Loading Contacts" alert holds every tap until it is answered.
  using platform::ui::ControllerTestDriver;
  // Answered only if it is up, so the test holds whether or not the picker is still loading at
  // this point.
  if (ControllerTestDriver::visibleAlert()) {
    EXPECT_TRUE(ControllerTestDriver::answerAlert("OK"));
  }
  EXPECT_TRUE(testing::ControlFinder::byImage(*window, "dmicon.png").tap());
  EXPECT_FALSE(screen->popoverController()->isPopoverVisible());

  // A picked contact: the composer opens and the picker goes, so none lies hidden under the composer.
  EXPECT_TRUE(testing::ControlFinder::byImage(*window, "dmicon.png").tap());
  EXPECT_TRUE(screen->popoverController()->isPopoverVisible());
  if (ControllerTestDriver::visibleAlert()) {
    EXPECT_TRUE(ControllerTestDriver::answerAlert("OK"));
  }
  screen->doDM("bob");
  EXPECT_EQ(shell.composerRecipients, std::vector<std::string>{"bob"});
  EXPECT_FALSE(screen->popoverController()->isPopoverVisible());

  shell.theme = 1;
  // The screen already exists, so a change of theme has to swap the pictures on the buttons it
  // has.
  screen->setTheme();
  EXPECT_TRUE(testing::ControlFinder::byImage(*window, "markallread2.png"));
  // Told while the window still exists, because it is destroyed at the end of the test together
  // with the screen.
  platform::ui::ViewController::windowWillGoAway(*window);
}

// The list's look in both themes, from the loaded lists without a fetch.
class MessagesLookTest : public ::testing::Test {
 protected:
  // The lists are in the shell before the view is built, so the screen groups them on loading and
  // needs no service. This gives two rows: ann, unread, and bob with a sent message only. There is
  // one flag, for the one received message.
  std::shared_ptr<MessagesViewController> screenWithMessages() {
    shell.username = "me";
    shell.received = {testing::message("2", "ann", "me", "hi")};
    shell.readFlags = {1};
    shell.sent = {testing::message("3", "me", "bob", "yo")};
    auto screen = std::make_shared<MessagesViewController>();
    screen->view();
    return screen;
  }
  // A member of the fixture, so it outlives the screens that the test bodies create as locals.
  testing::DetailTestShell shell;
};

TEST_F(MessagesLookTest, EachThemeColoursTheBarTitleHeaderAndIcons) {
  using platform::graphics::Color;
  struct Case {
    int theme;
    bool tinted;
    double title, header;
    const char *markAll, *newMessage;
  } cases[] = {{0, true, 0.9, 0.1176, "markallread.png", "dmicon.png"},
               {1, false, 0.4, 0.9216, "markallread2.png", "dmicon2.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    shell.theme = c.theme;
    auto screen = screenWithMessages();
    auto& bar = *screen->toolBar();
    // The tint and the light strip exclude each other: the dark look has the first, the light look
    // the second.
    EXPECT_EQ(bar.drawsLightStrip(), !c.tinted);
    EXPECT_EQ(bar.hasTintColor(), c.tinted);
    if (c.tinted) {
      // Read only in the tinted case, the one where the test counts on the shell having a tint.
      EXPECT_EQ(bar.tintColor(), *shell.barTint);
    }
    EXPECT_EQ(screen->titleLabel()->textColor(), Color::fromWhite(c.title));
    EXPECT_TRUE(screen->titleLabel()->hasShadow());
    EXPECT_EQ(screen->refreshHeaderView()->backgroundColor(), Color::fromWhite(c.header));
    EXPECT_EQ(screen->mall()->currentImage(), BundleImages::named(c.markAll));
    EXPECT_EQ(screen->dmB()->currentImage(), BundleImages::named(c.newMessage));
  }
  // A change of look from dark to light takes the tinted bar away.
  shell.theme = 0;
  auto screen = screenWithMessages();
  shell.theme = 1;
  screen->setTheme();
  EXPECT_TRUE(screen->toolBar()->drawsLightStrip());
  EXPECT_EQ(screen->dmB()->currentImage(), BundleImages::named("dmicon2.png"));
}

// Turned to landscape, both message screens fill the wider view: the table and the bar stretch, and the
// bar's last picture moves to the right edge instead of stopping at the upright width.
TEST_F(MessagesLookTest, TheTableAndTheBarFillATurnedScreen) {
  auto list = screenWithMessages();
  auto conversation = std::make_shared<ConversationViewController>();
  // The contact and the messages are set before view() is first called below, so the screen has
  // them when it builds its rows.
  conversation->setCurrentContact("ann");
  conversation->setMessages(std::make_shared<Conversation>(Conversation{testing::message("2", "ann", "me", "hi")}));
  // Holds references, so both screens have to live as long as the cases. The braces are evaluated
  // from left to right, so view() builds the conversation's screen before its table and bar are
  // asked for.
  struct Case {
    const char* name;
    platform::ui::View& root;
    platform::ui::TableView& table;
    MessageToolBar& bar;
    platform::ui::View& lastPicture;
  } cases[] = {{"list", *list->view(), *list->tableView(), *list->toolBar(), *list->dmB()},
               {"conversation", *conversation->view(), *conversation->tableView(), *conversation->toolBar(),
                *conversation->reply()}};
  // Rows must exist at the upright width before the turn, or the check at the end would only see
  // rows made for the wide one.
  ASSERT_FALSE(list->tableView()->visibleCells().empty()) << "rows made upright";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Measured before the frame changes: the space under the table has to stay the same while the
    // table takes up the new height and width.
    const double below = c.root.bounds().height() - c.table.frame().maxY();
    c.root.setFrame(platform::ui::Rect(0, 0, 1024, 704));
    EXPECT_EQ(c.table.frame().minY(), 44);
    EXPECT_EQ(c.table.frame().width(), 1024);
    EXPECT_EQ(c.root.bounds().height() - c.table.frame().maxY(), below);
    EXPECT_EQ(c.bar.frame().width(), 1024);
    // The bar places its items during layout, so their positions are old until this has run.
    c.bar.layoutIfNeeded();
    // The picture's place is converted to the root's coordinates. 768 is the upright width, so a
    // picture still placed for that width would stand at about 718 and fail.
    EXPECT_GT(c.lastPicture.convertRectToView(c.lastPicture.bounds(), &c.root).minX(), 768 - 50)
        << "the trailing pictures sit at the turned screen's right edge";
  }
  // The rows made upright are filled again for the new width, their unread mark at its edge.
  list->willAnimateRotationToInterfaceOrientation(3, 0.3);
  auto cells = list->tableView()->visibleCells();
  ASSERT_FALSE(cells.empty());
  // The mark is 17 wide and ends at the right edge, so it begins at 1007.
  for (const auto& cell : cells)
    EXPECT_EQ(cell->contentView()->viewWithTag(MessagesViewController::kUnreadTag)->frame().minX(), 1024 - 17);
}

// The light look as drawn: a light bar with the grey title and the light-look icons, rows with their marks.
TEST_F(MessagesLookTest, TheLightLookAsDrawn) {
  // A fixed time, so that ages drawn in the rows cannot make the picture differ from the stored
  // one.
  testing::VirtualClock clock(1219842525 + 3 * 3600);
  shell.theme = 1;
  auto screen = screenWithMessages();
  screen->viewWillAppear(false);
  platform::display::ViewRenderer renderer;
  EXPECT_TRUE(testing::GoldenImage::matches(renderer.renderToImage(*screen->view()),
                                            veltrin::testing::sourceDir() + "/tests/detail/goldens", "messages-light"));
}

TEST_F(MessagesLookTest, RowsHaveSeparatorsBackgroundsAndTheListTextColour) {
  auto screen = screenWithMessages();
  auto& table = *screen->tableView();
  // One row for ann and one for bob, since a sent message alone is enough for a conversation.
  ASSERT_EQ(table.numberOfRowsInSection(0), 2);
  EXPECT_EQ(table.separatorColor(), DetailAppServices::cellSep());
  auto cell = screen->cellForRow(table, IndexPath::forRow(0, 0));
  ASSERT_TRUE(std::dynamic_pointer_cast<platform::ui::ImageView>(cell->backgroundView()));
  auto selected = std::dynamic_pointer_cast<platform::ui::ImageView>(cell->selectedBackgroundView());
  ASSERT_TRUE(selected);
  // Compares the heights of the two pictures and not their pixels.
  EXPECT_EQ(selected->image().pixelHeight(), BundleImages::named("cellBackSelected.png").pixelHeight());
  auto name = cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kNameTag);
  auto count = cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kCountTag);
  EXPECT_EQ(name->textColor(), DetailAppServices::cellFontColor());
  // The two colours have to differ, or the check above could not tell the list's text colour from
  // the tweet text's.
  EXPECT_NE(name->textColor(), ModelAppServices::current().CellFontColor2());
  EXPECT_TRUE(count->hasShadow());
  for (auto* label : {name.get(), count.get()}) {
    label->setHighlighted(true);
    // The labels themselves turn white when highlighted, so the text stays readable on the
    // selected background.
    EXPECT_EQ(label->currentTextColor(), platform::graphics::Color::white());
  }

  // Without a conversation the list draws no separator lines.
  shell.received.clear();
  shell.sent.clear();
  shell.readFlags.clear();
  // Regroups from the shell's lists as they stand, without a fetch. They are empty, so the
  // separator colour becomes fully transparent.
  screen->parseMessages();
  EXPECT_EQ(table.separatorColor().alpha(), 0);
}

TEST_F(MessagesLookTest, RotationKeepsTheMiddleRowRecordsTheOrientationAndFollowsTheSetting) {
  shell.username = "me";
  for (int i = 0; i < 40; ++i)
    shell.received.push_back(testing::message(std::to_string(100 + i), "user" + std::to_string(i), "me", "m"));
  // One flag per received message. Forty different senders give forty rows, enough to scroll; the
  // lists are filled before the view is built.
  shell.readFlags.assign(shell.received.size(), 0);
  auto screen = std::make_shared<MessagesViewController>();
  screen->view();
  auto& table = *screen->tableView();
  // Moves the table down by ten times 92 points, so the middle row is not simply one of the first
  // rows.
  table.setContentOffset({0, 92 * 10});
  auto visible = table.indexPathsForVisibleRows();
  ASSERT_GT(visible.size(), 2u);
  // The middle by position among the visible rows: of nine it would be the fifth, at index 4.
  const auto middle = visible[visible.size() / 2];

  screen->willAnimateRotationToInterfaceOrientation(3, 0.3);
  // Orientation 3 is recorded as 1, and orientation 1 further down as 0, so the shell gets one of
  // two states and not the orientation number.
  EXPECT_EQ(shell.recordedOrientations, std::vector<int>{1});
  ASSERT_TRUE(screen->keptRow());
  EXPECT_EQ(*screen->keptRow(), middle);
  // With no drag between them a second rotation keeps the same row.
  table.setContentOffset({0, 0});
  // The offset was changed by code and not by a drag, so the kept row must not be worked out again
  // from the rows now visible at the top.
  screen->willAnimateRotationToInterfaceOrientation(1, 0.3);
  EXPECT_EQ(*screen->keptRow(), middle);
  EXPECT_EQ(shell.recordedOrientations, (std::vector<int>{1, 0}));

  // Mode 0 allows each of the three orientations tried here, mode 1 only orientation 1.
  for (int mode : {0, 1}) {
    shell.rotateModeSetting = mode;
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(1));
    EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(3), mode == 0);
    EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(2), mode == 0);
  }
}

TEST(MessagesAgeTest, AgesInLettersUpToMonths) {
  // Seconds after the creation time. Units are cut and not rounded, so 61 seconds give 1 m and one
  // second short of 28 days gives 3 w; at 28 days the number is dropped. A time in the future
  // counts as 0 s.
  struct Case {
    double later;
    const char* text;
  } cases[] = {{59, "59 s"}, {61, "1 m"}, {3 * 3600, "3 h"}, {2419199, "3 w"}, {2419200, "months"}, {-5, "0 s"}};
  for (const Case& c : cases) {
    testing::VirtualClock at(1219842525 + c.later);  // after Wed Aug 27 13:08:45 2008
    EXPECT_EQ(MessagesViewController::getPostedTime("Wed Aug 27 13:08:45 +0000 2008"), c.text) << c.later;
  }
}

}  // namespace
}  // namespace veltrin
