// Results after work in the real program: a screen that shows a result after its work notice closes the
// notice first, so the result is seen for its whole time; an error too long for the panel's two lines is
// set in smaller type; an alert over the settings popover takes its own taps.
#include <algorithm>
#include <set>

#include "Classes/api/TwitterClient.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/MessageGrouping.h"
#include "Classes/shell/FontSizeViewController.h"
#include "Classes/shell/MessagesTabScreen.h"
#include "Classes/shell/SettingsViewController.h"
#include "DemoShellTest.h"
#include "platform/display/ViewRenderer.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "support/controls/ControlFinder.h"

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
  auto messages = selectTab<MessagesTabScreen>();
  ASSERT_NE(messages, nullptr);
  messages->refreshContent();
  ASSERT_TRUE(realTime.runUntil([&] { return !messages->isBusy() && messages->tableView()->numberOfRowsInSection(0) > 0; }, 30));
  settleNotices();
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
// leaves it up for its whole 2 s.
TEST_F(NoticeOrderWiringTest, ARefusedReplyInAConversationIsDrawnAboveTheIconsForItsWholeTime) {
  launchAsDemo();
  auto messages = selectTab<MessagesTabScreen>();
  ASSERT_NE(messages, nullptr);
  messages->refreshContent();
  ASSERT_TRUE(realTime.runUntil([&] { return !messages->isBusy() && messages->tableView()->numberOfRowsInSection(0) > 0; }, 30));
  settleNotices();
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

  // The list below hides its own notice: the composer's error stays.
  VeltrinHDAppDelegate::hideNotification(messages->view().get());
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
