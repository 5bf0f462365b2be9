// Replies that land while a screen's view is away: a memory warning took the view of a screen out of the
// window, and the reply or result it waited for comes in before the person returns. The reply keeps its
// data, builds no view off screen and puts no notice up; the screen shows its state when it is back. A
// list fetched for the account before a change is dropped.
#include <gtest/gtest.h>

#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/MessageGrouping.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/MessagesTabScreen.h"
#include "FetchedMessagesTab.h"
#include "StandInLists.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/MailComposeViewController.h"
#include "timeline/ScriptedReplies.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::IndexPath;
using platform::ui::TestDriver;

constexpr int kHomeTab = 0, kMessagesTab = 2;

class MemoryWarningScreensWiringTest : public StandInListsTest {
 protected:
  // Taps a tab, further from the last tap than a double tap.
  void tapTab(int index) {
    realTime.advance(VeltrinHDAppDelegate::kDoubleTapWindow + 0.1);
    ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), index));
  }
  // Taps another tab at once, before anything on the way can answer, and a warning follows.
  void leaveForTabAndWarn(int index) {
    ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), index));
    ControllerTestDriver::sendMemoryWarning();
  }
  // The Messages tab with the account's messages fetched and the notices of the fetch run out.
  std::shared_ptr<MessagesTabScreen> messagesTab() {
    tapTab(kMessagesTab);
    return fetchedMessagesTab(tabScreen<MessagesTabScreen>(), realTime);
  }
  // Signs in and opens the Messages tab's first conversation from its row.
  std::shared_ptr<ConversationViewController> openFirstConversation() {
    launchAsDemo();
    auto messages = messagesTab();
    if (!messages || !TestDriver::selectRow(*messages->tableView(), IndexPath::forRow(0, 0))) return nullptr;
    auto conversation = std::dynamic_pointer_cast<ConversationViewController>(messages->modalViewController());
    if (conversation) conversation->view();
    return conversation;
  }
  // Waits until no request of the program is on the way.
  bool networkIdle() {
    return realTime.runUntil([] { return !platform::net::NetworkActivity::isActive(); }, 30);
  }
};

// The lists tab loads a picked list; before the answer the person goes to another tab and a warning takes
// the lists view. The answer builds no view, shows and hides no notice and asks for nothing more; the tab
// shows the list when it is tapped again.
TEST_F(MemoryWarningScreensWiringTest, AListAnsweredWhileTheListsTabIsAwayIsShownOnReturn) {
  launchAsDemo();
  auto lists = pickFirstList();
  ASSERT_NE(lists, nullptr);
  ASSERT_TRUE(lists->twitterClient) << "the pick loads the list";
  leaveForTabAndWarn(kMessagesTab);
  ASSERT_FALSE(lists->isViewLoaded());

  ASSERT_TRUE(realTime.runUntil([&] { return !lists->twitterClient; }, 30));
  EXPECT_FALSE(lists->isViewLoaded()) << "the answer built the view out of the window";
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  ASSERT_FALSE(lists->filteredList.empty()) << "the answer's statuses are kept";
  realTime.advance(5);
  EXPECT_FALSE(lists->isViewLoaded());
  EXPECT_FALSE(lists->twitterClient) << "a second request for the list";

  tapTab(kListsTab);
  ASSERT_TRUE(lists->isViewLoaded());
  EXPECT_FALSE(lists->twitterClient) << "the return asks for the list again";
  EXPECT_EQ(lists->tableView->numberOfRowsInSection(0), static_cast<int>(lists->filteredList.size()) + 1);
  EXPECT_TRUE(platform::ui::Popover::visiblePopovers().empty()) << "a tab with a list offers no picker";
  EXPECT_FALSE(lists->topView->isHidden());
  ASSERT_EQ(lists->activeStatus, lists->filteredList.front());
  EXPECT_EQ(lists->screenname->text(), "@" + lists->activeStatus->screenname().text()) << "the pane shows the first row";
}

// The same load answered only after the account changed: the list was the old account's, so the tab
// stays empty, and tapped again it offers its picker.
TEST_F(MemoryWarningScreensWiringTest, AListFetchedForThePreviousAccountLeavesTheTabEmpty) {
  ASSERT_TRUE(slowFirstList(4000)) << "the demo account owns no list";
  // Both accounts are verified, so a switch asks nothing more.
  Dictionary verified;
  for (std::size_t i = 0; i < 2; ++i) verified.set(service.demoAccounts().at(i).screenName, 1);
  defaults().setObject(Value(std::move(verified)), SettingsKeys::accUnver);
  launchAsDemo(2);
  auto home = tabScreen<HomeTabScreen>();
  auto lists = pickFirstList();
  ASSERT_NE(lists, nullptr);
  ASSERT_TRUE(lists->twitterClient);
  leaveForTabAndWarn(kHomeTab);
  ASSERT_FALSE(lists->isViewLoaded());

  ASSERT_TRUE(TestDriver::tap(*home->accountsButton));
  auto accounts = std::dynamic_pointer_cast<AccountsViewController>(home->modalViewController());
  ASSERT_NE(accounts, nullptr);
  ASSERT_TRUE(TestDriver::selectRow(*accounts->tableView(), IndexPath::forRow(1, 0)));
  ASSERT_TRUE(realTime.runUntil([&] { return !accounts->isSwitching() && !home->modalViewController(); }, 30));
  ASSERT_EQ(delegate->activeUsername().value_or(""), service.demoAccounts().at(1).screenName);
  ASSERT_TRUE(lists->twitterClient) << "the list's answer came before the change";

  ASSERT_TRUE(realTime.runUntil([&] { return !lists->twitterClient; }, 30));
  EXPECT_TRUE(lists->filteredList.empty()) << "the old account's list was kept";
  EXPECT_FALSE(lists->isViewLoaded());
  settleNotices();

  tapTab(kListsTab);
  ASSERT_TRUE(lists->isViewLoaded());
  EXPECT_EQ(lists->tableView->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(platform::ui::Popover::visiblePopovers().empty()) << "the empty tab offers its picker";
}

// The Messages tab pulled, then left for the home tab and a warning before the answer, answered and
// refused: no view is built for the answer, no notice goes up, and the tab shows its conversations when
// it is tapped again.
TEST_F(MemoryWarningScreensWiringTest, AMessagesAnswerWhileTheTabIsAwayIsShownOnReturn) {
  launchAsDemo();
  auto messages = messagesTab();
  ASSERT_NE(messages, nullptr);
  const int rows = messages->tableView()->numberOfRowsInSection(0);
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "answered");
    if (refused) service.stop();
    TestDriver::drag(*messages->tableView(), {0, -120});
    ASSERT_TRUE(messages->isBusy()) << "the pull asks for messages";
    leaveForTabAndWarn(kHomeTab);
    ASSERT_FALSE(messages->isViewLoaded());

    ASSERT_TRUE(realTime.runUntil([&] { return !messages->isBusy(); }, 30));
    EXPECT_FALSE(messages->isViewLoaded()) << "the answer built the view out of the window";
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
    realTime.advance(1.1);
    EXPECT_FALSE(messages->isViewLoaded()) << "the notice's timer built the view";

    tapTab(kMessagesTab);
    ASSERT_TRUE(messages->isViewLoaded());
    EXPECT_EQ(messages->tableView()->numberOfRowsInSection(0), rows);
    EXPECT_EQ(shownNotice(*messages->view()), nullptr);
  }
}

// A deletion in a conversation that the service refuses while a mail covers the conversation and a
// warning took its view: the refusal shows nothing and builds nothing; back from the mail, the message
// is still listed.
TEST_F(MemoryWarningScreensWiringTest, AConversationsRefusalUnderAMailBuildsNoViewAndKeepsTheMessage) {
  auto conversation = openFirstConversation();
  ASSERT_NE(conversation, nullptr);
  ASSERT_GT(conversation->tableView()->numberOfRowsInSection(0), 0);
  const std::uint64_t first = MessageGrouping::messageID((*conversation->messages())[0]);

  service.stop();
  ASSERT_TRUE(TestDriver::swipeDelete(*conversation->tableView(), IndexPath::forRow(0, 0)));
  ASSERT_EQ(conversation->pendingDeletions(), 1u);
  ASSERT_TRUE(TestDriver::tap(*conversation->mail()));
  auto mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(conversation->modalViewController());
  ASSERT_NE(mail, nullptr);
  ControllerTestDriver::sendMemoryWarning();
  ASSERT_FALSE(conversation->isViewLoaded()) << "the mail covers the whole screen";

  ASSERT_TRUE(realTime.runUntil([&] { return conversation->pendingDeletions() == 0; }, 30));
  EXPECT_FALSE(conversation->isViewLoaded()) << "the refusal built the view out of the window";
  realTime.advance(2.1);
  EXPECT_FALSE(conversation->isViewLoaded());

  mail->finish(platform::ui::MailComposeViewController::Cancelled);
  ASSERT_TRUE(conversation->isViewLoaded());
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  ASSERT_GT(conversation->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(MessageGrouping::messageID((*conversation->messages())[0]), first) << "the refused message stays listed";
}

// A direct message's detail over its conversation starts a translation, then the person opens the
// author's profile on top and a warning takes the detail's view; the translation fails meanwhile. The
// failure builds no view and puts no notice up; back from the profile the detail shows its message.
TEST_F(MemoryWarningScreensWiringTest, ATranslationFailingUnderAPushedProfileBuildsNoView) {
  auto conversation = openFirstConversation();
  ASSERT_NE(conversation, nullptr);
  ASSERT_TRUE(TestDriver::selectRow(*conversation->tableView(), IndexPath::forRow(0, 0)));
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(conversation->modalViewController());
  ASSERT_NE(navigation, nullptr);
  auto detail = std::dynamic_pointer_cast<TweetViewController>(navigation->topViewController());
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(detail->isDM());
  ASSERT_TRUE(networkIdle());

  ScriptedReplies translation{"/translate/ajax/services/language/translate"};
  translation.reply("{}", 500);
  ASSERT_TRUE(TestDriver::tap(*detail->toolbar()->items().back()));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Translate"));
  auto header = detail->view()->viewWithTag(TweetViewController::kProfileButtonTag);
  ASSERT_TRUE(header);
  ASSERT_TRUE(TestDriver::tap(*header));
  ASSERT_NE(navigation->topViewController(), detail) << "the profile is pushed";
  ControllerTestDriver::sendMemoryWarning();
  ASSERT_FALSE(detail->isViewLoaded());

  realTime.advance(TweetViewController::kTranslationDelay);
  ASSERT_TRUE(realTime.runUntil([&] { return !translation.requests.empty(); }, 30)) << "no translation asked for";
  ASSERT_TRUE(networkIdle());
  EXPECT_FALSE(detail->isViewLoaded()) << "the failure built the view out of the window";
  realTime.advance(2.1);
  EXPECT_FALSE(detail->isViewLoaded());

  ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
  ASSERT_EQ(navigation->topViewController(), detail);
  ASSERT_TRUE(detail->isViewLoaded());
  EXPECT_EQ(detail->webView()->html(), TweetViewController::pageOf(*detail->status())) << "the page shows the message";
  EXPECT_EQ(shownNotice(*detail->view()), nullptr);
}

}  // namespace
}  // namespace veltrin::testing
