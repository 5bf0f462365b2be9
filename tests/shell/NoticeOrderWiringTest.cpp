// Results after work in the real program: a screen that shows a result after its work notice closes the
// notice first, so the result is seen for its whole time; an error too long for the panel's two lines is
// set in smaller type; an alert over the settings popover takes its own taps; a screen never takes down a
// notice it did not put up.
#include <algorithm>
#include <set>

#include "Classes/api/TwitterClient.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/detail/MessageGrouping.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/shell/FontSizeViewController.h"
#include "Classes/shell/MessagesTabScreen.h"
#include "FetchedMessagesTab.h"
#include "Classes/shell/SettingsViewController.h"
#include "DemoShellTest.h"
#include "platform/display/ViewRenderer.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/AlertView.h"
#include "support/controls/ControlFinder.h"
#include "timeline/ScriptedReplies.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;
using platform::ui::TestDriver;
using platform::ui::View;

class NoticeOrderWiringTest : public DemoShellTest {
 protected:
  // Whether `author` follows the demo account, as the service says; empty when it does not answer.
  std::optional<bool> followsBack(const std::string& author) {
    const std::string me = service.demoAccounts().at(0).screenName;
    std::optional<bool> follows;
    auto holder = std::make_shared<int>();
    auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result r) {
      follows = !c.hasError() && r && r->type() == platform::foundation::Value::Type::Bool && r->boolValue();
    });
    client->existFriendship(me, author);  // asks whether `author` follows `me`
    if (!realTime.runUntil([&] { return follows.has_value(); }, 30)) return std::nullopt;
    return follows;
  }
  // A home row by someone the account follows who does not follow it back; -1 if none.
  int rowOfAuthorNotFollowingBack() {
    const std::string me = service.demoAccounts().at(0).screenName;
    std::set<std::string> asked;
    const auto& list = delegate->statuses();
    for (std::size_t row = 0; row < list.size(); ++row) {
      const std::string author = list[row]->screenname().text();
      if (author == me || !asked.insert(author).second) continue;
      auto follows = followsBack(author);
      if (!follows) return -1;
      if (!*follows) return static_cast<int>(row);
    }
    return -1;
  }
  // The Messages tab with the account's messages fetched and the notices of the fetch run out.
  std::shared_ptr<MessagesTabScreen> messagesTab() {
    return fetchedMessagesTab(selectTab<MessagesTabScreen>(), realTime);
  }
  // The first row whose conversation holds at least two messages; -1 when none does.
  static int rowWithSeveralMessages(MessagesViewController& messages) {
    for (int row = 0; row < messages.tableView()->numberOfRowsInSection(0); ++row)
      if (messages.senders().at(messages.otherParty(row))->size() >= 2) return row;
    return -1;
  }
  // Signs in, opens the Messages tab and taps the first conversation holding two messages or more.
  std::shared_ptr<ConversationViewController> openConversationWithSeveralMessages() {
    launchAsDemo();
    auto messages = messagesTab();
    if (!messages) return nullptr;
    const int row = rowWithSeveralMessages(*messages);
    if (row < 0 || !TestDriver::selectRow(*messages->tableView(), IndexPath::forRow(row, 0))) return nullptr;
    auto conversation = std::dynamic_pointer_cast<ConversationViewController>(messages->modalViewController());
    if (conversation) conversation->view();
    return conversation;
  }
  static int rowOf(MessagesViewController& messages, const std::string& party) {
    for (int row = 0; row < messages.tableView()->numberOfRowsInSection(0); ++row)
      if (messages.otherParty(row) == party) return row;
    return -1;
  }
  static bool holds(const std::vector<platform::foundation::Value>& list, std::uint64_t id) {
    return std::any_of(list.begin(), list.end(), [&](const auto& m) { return MessageGrouping::messageID(m) == id; });
  }
  // Whether the label's text fits its two lines at the type it is set in.
  static bool fitsTwoLines(const platform::ui::Label& label) {
    const auto font = label.font();
    const double height =
        platform::graphics::StringDrawing::sizeWithFont(label.text(), font, {label.bounds().width(), 1e6}).height;
    return height <= std::min(label.bounds().height(), 2 * font.lineHeight()) + 0.5;
  }
};

// A deletion that fails: the work notice goes, then the error shows for 2 s.
TEST_F(NoticeOrderWiringTest, AFailedDeletionInAConversationShowsItsErrorAfterTheWorkNotice) {
  launchAsDemo();
  auto messages = messagesTab();
  ASSERT_NE(messages, nullptr);
  ASSERT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  ASSERT_TRUE(TestDriver::selectRow(*messages->tableView(), IndexPath::forRow(0, 0)));
  auto conversation = std::dynamic_pointer_cast<ConversationViewController>(messages->modalViewController());
  ASSERT_NE(conversation, nullptr);
  conversation->view();
  ASSERT_GT(conversation->tableView()->numberOfRowsInSection(0), 0);

  // The service goes away, so the screen's deletion fails.
  const std::uint64_t id = MessageGrouping::messageID((*conversation->messages())[0]);
  service.stop();

  ASSERT_TRUE(TestDriver::swipeDelete(*conversation->tableView(), IndexPath::forRow(0, 0)));
  auto notice = shownNotice(*conversation->view());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), ConversationViewController::kDeletingNotice);
  ASSERT_TRUE(realTime.runUntil([&] {
    auto shown = shownNotice(*conversation->view());
    return shown && shown->text() != ConversationViewController::kDeletingNotice;
  }, 30));
  EXPECT_FALSE(shownNotice(*conversation->view())->text().empty());
  realTime.advance(1.9);
  EXPECT_NE(shownNotice(*conversation->view()), nullptr) << "the error stays up for 2 s";
  realTime.advance(0.2);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(MessageGrouping::messageID((*conversation->messages())[0]), id) << "the refused message stays listed";
}

// A whole conversation deleted from the list while one of its messages is already gone from the service:
// the shell's error is the one seen, for its whole second, and the row keeps just the refused message.
TEST_F(NoticeOrderWiringTest, AConversationTheServiceRefusesInPartKeepsOnlyTheRefusedMessageInItsRow) {
  launchAsDemo();
  auto messages = messagesTab();
  ASSERT_NE(messages, nullptr);
  const int row = rowWithSeveralMessages(*messages);
  ASSERT_GE(row, 0) << "no conversation with two messages";
  const std::string party = messages->otherParty(row);
  std::vector<std::uint64_t> ids;
  for (const auto& entry : *messages->senders().at(party)) ids.push_back(MessageGrouping::messageID(entry));
  const std::uint64_t refused = ids.back();
  // The service refuses that one message; it confirms the others.
  ScriptedReplies refusal{"/direct_messages/destroy/" + std::to_string(refused) + ".json"};
  refusal.reply(R"({"error":"No direct message with that ID found."})", 404);

  ASSERT_TRUE(TestDriver::swipeDelete(*messages->tableView(), IndexPath::forRow(row, 0)));
  ASSERT_TRUE(realTime.runUntil([&] { return shownNotice(*messages->view()) != nullptr; }, 30)) << "no error shown";
  const std::string error = shownNotice(*messages->view())->text();
  EXPECT_NE(error, "Error Deleting DMs!") << "the service's own error, not the list's";
  const int left = rowOf(*messages, party);
  ASSERT_GE(left, 0) << "the refused message keeps its row";
  const auto& entries = *messages->senders().at(party);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(MessageGrouping::messageID(entries[0]), refused);
  auto cell = messages->cellForRow(*messages->tableView(), IndexPath::forRow(left, 0));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kCountTag)->text(), "1");
  for (std::uint64_t id : ids) {
    if (id == refused) continue;
    EXPECT_FALSE(holds(delegate->activeAccountDMs(), id) || holds(delegate->activeAccountDMsSent(), id))
        << id << " was confirmed";
  }

  realTime.advance(0.95);
  ASSERT_NE(shownNotice(*messages->view()), nullptr) << "the error stays up for its second";
  EXPECT_EQ(shownNotice(*messages->view())->text(), error);
  realTime.advance(0.1);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

// Two deletions in flight in a conversation, the first refused and the second confirmed: the confirmation
// leaves the refusal's error up for its whole 2 s.
TEST_F(NoticeOrderWiringTest, AConfirmedDeletionLeavesTheOtherDeletionsErrorUp) {
  auto conversation = openConversationWithSeveralMessages();
  ASSERT_NE(conversation, nullptr) << "no conversation with two messages opened";
  const std::uint64_t kept = MessageGrouping::messageID((*conversation->messages())[0]);
  const std::uint64_t gone = MessageGrouping::messageID((*conversation->messages())[1]);

  // The service answers in the order asked: a refusal, then a confirmation.
  ScriptedReplies destroy{"/direct_messages/destroy/"};
  destroy.reply(R"({"error":"No direct message with that ID found."})", 404);
  destroy.reply("{}");
  ASSERT_TRUE(TestDriver::swipeDelete(*conversation->tableView(), IndexPath::forRow(0, 0)));
  ASSERT_TRUE(TestDriver::swipeDelete(*conversation->tableView(), IndexPath::forRow(1, 0)));
  ASSERT_EQ(conversation->pendingDeletions(), 2u);
  ASSERT_TRUE(realTime.runUntil([&] { return conversation->pendingDeletions() == 0; }, 30));
  ASSERT_EQ(destroy.requests.size(), 2u);
  EXPECT_NE(destroy.requests[0].url.find(std::to_string(kept)), std::string::npos);

  EXPECT_TRUE(holds(*conversation->messages(), kept));
  EXPECT_FALSE(holds(*conversation->messages(), gone));
  auto notice = shownNotice(*conversation->view());
  ASSERT_NE(notice, nullptr) << "the confirmation took the refusal's error down";
  EXPECT_NE(notice->text(), ConversationViewController::kDeletingNotice);
  realTime.advance(1.95);
  EXPECT_NE(shownNotice(*conversation->view()), nullptr) << "the error stays up for 2 s";
  realTime.advance(0.1);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

// While a conversation's error is up, a message opened from it and translated: the detail's own work
// notice was never shown, so the end of the work leaves the conversation's error up for its time.
TEST_F(NoticeOrderWiringTest, TheDetailsWorkNoticeThatWasDroppedClosesNothing) {
  auto conversation = openConversationWithSeveralMessages();
  ASSERT_NE(conversation, nullptr) << "no conversation with two messages opened";

  ScriptedReplies destroy{"/direct_messages/destroy/"};
  destroy.reply(R"({"error":"No direct message with that ID found."})", 404);
  ASSERT_TRUE(TestDriver::swipeDelete(*conversation->tableView(), IndexPath::forRow(0, 0)));
  ASSERT_TRUE(realTime.runUntil([&] { return conversation->pendingDeletions() == 0; }, 30));
  ASSERT_NE(shownNotice(*conversation->view()), nullptr);
  const std::string error = shownNotice(*conversation->view())->text();

  ASSERT_TRUE(TestDriver::selectRow(*conversation->tableView(), IndexPath::forRow(1, 0)));
  auto sheet = std::dynamic_pointer_cast<platform::ui::NavigationController>(conversation->modalViewController());
  ASSERT_NE(sheet, nullptr) << "the message did not open";
  auto detail = std::dynamic_pointer_cast<TweetViewController>(sheet->topViewController());
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*sheet->view(), "Action").tap());
  ASSERT_TRUE(ControlFinder::byTitle(*delegate->window(), "Translate").tap());
  realTime.advance(0.1);
  ASSERT_TRUE(realTime.runUntil([&] { return !platform::ui::AlertView::visibleAlerts().empty(); }, 30))
      << "the translation never came";
  auto notice = shownNotice(*conversation->view());
  ASSERT_NE(notice, nullptr) << "the detail took down a notice it never showed";
  EXPECT_EQ(notice->text(), error);
  realTime.advance(1.8);
  EXPECT_NE(shownNotice(*conversation->view()), nullptr) << "the error stays up for 2 s";
  realTime.advance(0.2);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

// A direct message to someone who does not follow back: the service's whole refusal is readable for 2 s,
// then the composer is as it was, its text kept and the send button live.
TEST_F(NoticeOrderWiringTest, ARefusedDirectMessageShowsTheWholeErrorAndKeepsTheComposer) {
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  const int row = rowOfAuthorNotFollowingBack();
  ASSERT_GE(row, 0) << "everyone in the home timeline follows back";
  ASSERT_TRUE(TestDriver::selectRow(*home->tableView, IndexPath::forRow(row, 0)));
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*delegate->window(), "Message").tap());
  auto composer = std::dynamic_pointer_cast<ComposeView>(home->modalViewController());
  ASSERT_NE(composer, nullptr);
  ASSERT_TRUE(composer->isDM());
  ASSERT_TRUE(TestDriver::type(*composer->TweetText(), "are you there?"));
  ASSERT_TRUE(ControlFinder::byTitle(*composer->view(), "Send").tap());
  ASSERT_TRUE(composer->sending());
  ASSERT_TRUE(realTime.runUntil([&] { return !composer->sending(); }, 30));
  auto notice = shownNotice(*composer->view());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), "You cannot send messages to users who are not following you.");
  EXPECT_TRUE(fitsTwoLines(*notice)) << notice->font().pointSize();
  realTime.advance(1.9);
  EXPECT_NE(shownNotice(*composer->view()), nullptr) << "the error stays up for 2 s";
  realTime.advance(0.2);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(home->modalViewController(), composer);
  EXPECT_EQ(composer->TweetText()->text(), "are you there?");
  EXPECT_TRUE(composer->TweetText()->isFirstResponder());
  EXPECT_TRUE(ControlFinder::byTitle(*composer->view(), "Send").item()->isEnabled());
}

// The same refusal from a conversation's reply arrow, as drawn: the panel lies over the composer's icons and
// hides them, and a hide meant for another screen (here the list's, whose own error notice never showed)
// leaves it up and the one notice up for its whole 2 s.
TEST_F(NoticeOrderWiringTest, ARefusedReplyInAConversationIsDrawnAboveTheIconsForItsWholeTime) {
  launchAsDemo();
  auto messages = messagesTab();
  ASSERT_NE(messages, nullptr);
  ASSERT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  int row = -1;
  for (int at = 0; row < 0 && at < messages->tableView()->numberOfRowsInSection(0); ++at) {
    auto follows = followsBack(messages->otherParty(at));
    ASSERT_TRUE(follows.has_value());
    if (!*follows) row = at;
  }
  ASSERT_GE(row, 0) << "every correspondent follows back";
  ASSERT_TRUE(TestDriver::selectRow(*messages->tableView(), IndexPath::forRow(row, 0)));
  auto conversation = std::dynamic_pointer_cast<ConversationViewController>(messages->modalViewController());
  ASSERT_NE(conversation, nullptr);
  auto& window = *delegate->window();
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(window, "Reply").tap());
  auto composer = std::dynamic_pointer_cast<ComposeView>(conversation->modalViewController());
  ASSERT_NE(composer, nullptr);
  ASSERT_TRUE(TestDriver::type(*composer->TweetText(), "are you there?"));
  ASSERT_TRUE(ControlFinder::byTitle(*composer->view(), "Send").tap());
  ASSERT_TRUE(realTime.runUntil([&] { return !composer->sending(); }, 30));
  auto notice = shownNotice(*composer->view());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), "You cannot send messages to users who are not following you.");

  // An icon under the panel: the window drawn with it and without it shows the same pixels there.
  auto panel = composer->view()->viewWithTag(VeltrinHDAppDelegate::kNoticeTag);
  const auto panelFrame = panel->convertRectToView(panel->bounds(), nullptr);
  std::shared_ptr<View> covered;
  for (const char* image : {"musicCompose.png", "contactsCompose.png", "hashesCompose.png", "shrinkCompose.png"}) {
    auto icon = ControlFinder::byImage(*composer->view(), image);
    const auto frame = icon.frameInWindow();
    if (!covered && frame.minX() > panelFrame.minX() && frame.maxX() < panelFrame.maxX() &&
        frame.minY() > panelFrame.minY() && frame.maxY() < panelFrame.maxY())
      covered = icon.view()->sharedAs<View>();
  }
  ASSERT_NE(covered, nullptr) << "no icon lies under the panel";
  auto drawnAbove = [&] {
    const auto square = covered->convertRectToView(covered->bounds(), nullptr);
    auto draw = [&] { return platform::display::ViewRenderer().renderToImage(window); };
    const auto withIcon = draw();
    covered->setHidden(true);
    const auto without = draw();
    covered->setHidden(false);
    int most = 0;
    for (int y = static_cast<int>(square.minY()); y < static_cast<int>(square.maxY()); ++y)
      for (int x = static_cast<int>(square.minX()); x < static_cast<int>(square.maxX()); ++x) {
        const auto a = withIcon.pixel(x, y), b = without.pixel(x, y);
        most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      }
    return most <= 2;
  };
  EXPECT_TRUE(drawnAbove()) << "the icon shows through the panel";

  // The list below hides its own notice: the composer's error stays, and stays the one notice up, so the
  // list's next notice does not go up beside it.
  VeltrinHDAppDelegate::hideNotification(messages->view().get());
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_FALSE(DetailAppServices::getDelegate()->showNotice(*messages->view(), "Loading"));
  EXPECT_EQ(shownNotice(*messages->view()), nullptr) << "two panels up at once";
  realTime.advance(1.9);
  EXPECT_NE(shownNotice(*composer->view()), nullptr) << "the error stays up for 2 s";
  EXPECT_TRUE(drawnAbove());
  realTime.advance(0.2);
  EXPECT_EQ(shownNotice(*composer->view()), nullptr);
  EXPECT_TRUE(composer->TweetText()->isFirstResponder());
}

// The restart alert of the font size: its "Done" closes it and nothing else; the settings stay open.
TEST_F(NoticeOrderWiringTest, TheRestartAlertTakesItsOwnTapOverTheSettingsPopover) {
  launchAsDemo();
  auto& window = *delegate->window();
  ASSERT_TRUE(ControlFinder::byImage(window, "settingsicon.png").tap());
  ASSERT_EQ(platform::ui::Popover::visiblePopovers().size(), 1u);
  auto settings = platform::ui::Popover::visiblePopovers().front();
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(settings->contentViewController());
  ASSERT_NE(navigation, nullptr);
  auto list = std::dynamic_pointer_cast<SettingsViewController>(navigation->topViewController());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(TestDriver::selectRow(*list->tableView(), IndexPath::forRow(1, 1)));  // "Font Size"
  auto sizes = std::dynamic_pointer_cast<FontSizeViewController>(navigation->topViewController());
  ASSERT_NE(sizes, nullptr);
  sizes->view();
  ASSERT_TRUE(TestDriver::selectRow(*sizes->tableView(), IndexPath::forRow(5, 0)));  // "20 pt"
  ASSERT_EQ(platform::ui::AlertView::visibleAlerts().size(), 1u);
  auto alert = platform::ui::AlertView::visibleAlerts().front();
  EXPECT_EQ(window.subviews().back(), alert) << "the alert lies above the popover";

  ASSERT_TRUE(ControlFinder::byTitle(window, "Done").tap());
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(settings->isPopoverVisible());
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::fontsize), 20);
}

}  // namespace
}  // namespace veltrin::testing
