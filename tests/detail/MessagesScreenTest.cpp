// The Messages tab against the stand-in service: received then sent fetch into the lists and the cache,
// one row per correspondent with its count and unread mark, the badge, opening and marking read, deleting
// a conversation as the shell reports it, an account change, and the pull to refresh.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>

#include "Classes/detail/ContactDMViewController.h"
#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/MessagesViewController.h"
#include "ServiceScreenTest.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/Label.h"

namespace veltrin {
namespace {

using platform::foundation::Value;
using platform::ui::IndexPath;

class MessagesScreenTest : public testing::ServiceScreenTest {
 protected:
  std::shared_ptr<MessagesViewController> loadedScreen() {
    auto screen = std::make_shared<MessagesViewController>();
    screen->view();
    return screen;
  }
  void fetch(MessagesViewController& screen) {
    screen.getMessages();
    ASSERT_TRUE(clock_.runUntil([&] { return !screen.isBusy(); }, 30)) << "the fetch did not end";
  }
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
  for (const Value& m : shell_.received) ++expected[party(m)];
  for (const Value& m : shell_.sent) ++expected[party(m)];
  auto& table = *screen->tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<int>(expected.size()));
  std::set<std::string> seen;
  for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
    auto cell = screen->cellForRow(table, IndexPath::forRow(row, 0));
    std::string name = cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kNameTag)->text();
    EXPECT_EQ(name, screen->otherParty(row));
    seen.insert(name);
    EXPECT_EQ(cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kCountTag)->text(),
              std::to_string(expected[name]))
        << name;
    bool hasReceived = false;
    for (const Value& m : shell_.received) hasReceived |= party(m) == name;
    EXPECT_EQ(!cell->contentView()->viewWithTag(MessagesViewController::kUnreadTag)->isHidden(), hasReceived) << name;
  }
  EXPECT_EQ(seen.size(), expected.size());

  // The cache holds them all, unread.
  auto stored = shell_.db->loadStoredDMs(shell_.username);
  EXPECT_EQ(stored.messages.size(), shell_.received.size());
  EXPECT_EQ(std::accumulate(stored.readFlags.begin(), stored.readFlags.end(), 0),
            static_cast<int>(shell_.received.size()));
  EXPECT_EQ(shell_.db->loadStoredDMsSent(shell_.username).messages.size(), shell_.sent.size());

  // A second fetch asks only for newer messages and adds nothing.
  std::size_t before = shell_.received.size();
  fetch(*screen);
  EXPECT_EQ(shell_.received.size(), before);
}

TEST_F(MessagesScreenTest, OpeningMarksReadAndMarkAllClearsEverything) {
  auto screen = loadedScreen();
  fetch(*screen);
  int row = -1;
  for (int r = 0; r < screen->tableView()->numberOfRowsInSection(0); ++r)
    if (screen->grouping().sortedHasNew().at(screen->otherParty(r)) == 1) row = r;
  ASSERT_GE(row, 0) << "no unread conversation";
  std::string name = screen->otherParty(row);
  std::size_t fromThem = 0;
  for (const Value& m : shell_.received) fromThem += party(m) == name;

  auto conversation = screen->openConversation(row);
  ASSERT_TRUE(conversation);
  ASSERT_EQ(shell_.presented.size(), 1u);
  EXPECT_EQ(shell_.presented[0], conversation);
  EXPECT_EQ(conversation->currentContact(), name);
  EXPECT_EQ(conversation->messages(), screen->senders().at(name)) << "the very array";
  EXPECT_EQ(screen->grouping().sortedHasNew().at(name), 0);
  int unread = static_cast<int>(shell_.received.size() - fromThem);
  EXPECT_EQ(screen->newCount(), unread);
  auto stored = shell_.db->loadStoredDMs(shell_.username);
  EXPECT_EQ(std::accumulate(stored.readFlags.begin(), stored.readFlags.end(), 0), unread);

  screen->markAllR();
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
    shell_.received.clear();
    shell_.sent.clear();
    shell_.readFlags.clear();
    shell_.badgeSetting = c.setting;
    auto screen = loadedScreen();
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
  ASSERT_GE(rows, 2);
  std::string first = screen->otherParty(0);

  struct Case {
    const char* name;
    DetailAppServices::DeletionReport report;
    bool removed;
  } cases[] = {
      {"a refusal leaves the row and shows the error", {false, "No direct message with that ID found."}, false},
      {"a busy shell leaves the row", {false, "Busy"}, false},
      {"every message deleted removes the row", {true, ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell_.notices.clear();
    screen->tableView()->clearChanges();
    screen->commitEditingStyle(*screen->tableView(), platform::ui::TableViewCell::EditingStyle::Delete,
                               IndexPath::forRow(0, 0));
    ASSERT_TRUE(shell_.pendingDeletion);
    EXPECT_EQ(shell_.deletedConversations.back().size(), screen->senders().at(first)->size());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), rows) << "nothing goes before the report";
    auto done = std::move(shell_.pendingDeletion);
    shell_.pendingDeletion = nullptr;
    done(c.report);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), c.removed ? rows - 1 : rows);
    EXPECT_EQ(screen->senders().contains(first), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(shell_.notices, std::vector<std::string>{c.report.error});
      clock_.advance(1.0);
      EXPECT_FALSE(shell_.noticeShowing);
    }
  }
}

TEST_F(MessagesScreenTest, AFailedFetchShowsItsNoticeAndEndsThePull) {
  auto screen = loadedScreen();
  auto& table = *screen->tableView();
  // A released drag at −89 does nothing; at −90 the refresh starts with the header inset.
  table.setContentOffset({0, -89});
  screen->scrollViewDidEndDragging(table, false);
  EXPECT_FALSE(screen->isBusy());
  EXPECT_FALSE(screen->isReloading());

  shell_.api.account = AppShellServices::ActiveAccount{true, "oauth_token=unknown&oauth_token_secret=nothing"};
  table.setContentOffset({0, -90});
  screen->scrollViewDidEndDragging(table, false);
  EXPECT_TRUE(screen->isBusy());
  EXPECT_TRUE(screen->isReloading());
  EXPECT_EQ(table.contentInset().top, MessagesViewController::kRefreshInset);
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isBusy(); }, 30));
  EXPECT_EQ(shell_.notices, std::vector<std::string>{MessagesViewController::kLoadingError});
  EXPECT_TRUE(shell_.received.empty());
  EXPECT_TRUE(shell_.sent.empty()) << "no sent fetch after a failed received fetch";
  EXPECT_FALSE(screen->isReloading());
  EXPECT_EQ(table.contentInset().top, 0);
  clock_.advance(1.0);
  EXPECT_FALSE(shell_.noticeShowing);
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
  shell_.composerRefresh();
  EXPECT_TRUE(screen->isBusy()) << "a sent message refreshes the list";
}

TEST(MessagesToolbarTest, EditNewTweetAndThePickedContact) {
  testing::DetailTestShell shell;
  shell.username = "ann";
  auto screen = std::make_shared<MessagesViewController>();
  screen->view();
  screen->viewWillAppear(false);
  EXPECT_EQ(screen->titleLabel()->text(), "ann");
  const auto& items = screen->toolBar()->items();
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0]->title(), "Edit");
  EXPECT_EQ(items[4]->image(), BundleImages::named("markallread.png")) << "the dark look's pictures";

  items[0]->tap();
  EXPECT_TRUE(screen->tableView()->isEditing());
  EXPECT_EQ(items[0]->title(), "Done");
  items[0]->tap();
  EXPECT_FALSE(screen->tableView()->isEditing());
  EXPECT_EQ(items[0]->title(), "Edit");

  items[6]->tap();
  ASSERT_EQ(shell.presented.size(), 1u);
  EXPECT_EQ(shell.presented[0]->title(), "composer");
  EXPECT_EQ(shell.presented[0]->modalPresentationStyle(), platform::ui::ViewController::PageSheet);

  // The picker in a popover from the new-message item; a second tap closes it.
  items[5]->tap();
  ASSERT_TRUE(screen->popoverController());
  EXPECT_TRUE(screen->popoverController()->isPopoverVisible());
  EXPECT_EQ(screen->popoverController()->anchorItem(), items[5].get());
  ASSERT_TRUE(std::dynamic_pointer_cast<ContactDMViewController>(screen->popoverController()->contentViewController()));
  screen->doDM("bob");
  EXPECT_EQ(shell.composerRecipients, std::vector<std::string>{"bob"});
  items[5]->tap();
  EXPECT_FALSE(screen->popoverController()->isPopoverVisible());

  shell.theme = 1;
  screen->setTheme();
  EXPECT_EQ(items[4]->image(), BundleImages::named("markallread2.png"));
}

}  // namespace
}  // namespace veltrin
