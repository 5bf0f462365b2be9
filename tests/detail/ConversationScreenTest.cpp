// The conversation screen: bubble and row geometry with the shipped fonts, ages without months, the reply
// to the correspondent, deletions against the stand-in service that touch the lists only once confirmed,
// and the mailed conversation read back by libxml2.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "Classes/detail/ConversationLayout.h"
#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/MessagePage.h"
#include "Classes/detail/MessagesViewController.h"
#include "Classes/detail/TweetViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ParsedPage.h"
#include "SampleMessage.h"
#include "ServiceScreenTest.h"
#include "platform/display/ViewRenderer.h"
#include "support/GoldenImage.h"
#include "support/HostileStatuses.h"
#include "support/InkMask.h"
#include "support/TempHome.h"
#include "support/controls/ControlFinder.h"
#include "Classes/api/ServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "platform/foundation/ServiceTime.h"
#include "support/controls/ScreenWindow.h"
#include "support/env/BuildFolders.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::Rect;
using platform::ui::Size;

// The correspondent's bubbles start at a fixed 85 and grow to the right, while one's own are
// placed from the right edge. On a 768 wide table, own text of 120 gives a bubble of 120 + 35 =
// 155 at 768 - (155 + 92) = 521. The same text from the correspondent gives 120 + 25 = 145.
TEST(ConversationLayoutTest, BubblesOnBothSides) {
  // The first two fields are the input, the rest the expected positions and widths.
  struct Case {
    double textWidth;
    bool own;
    double bubbleX;
    double bubbleWidth;
    double textX;
    double avatarX;
  } cases[] = {
      {100, false, 85, 139, 102, 10},
      {120, false, 85, 145, 102, 10},
      {110, false, 85, 135, 102, 10},  // between 109 and 114: narrower than the minimum, as shipped
      {100, true, 768 - (139 + 92), 139, 768 - (100 + 20 + 92), 768 - 82},
      {120, true, 768 - (155 + 92), 155, 768 - (120 + 20 + 92), 768 - 82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.textWidth << (c.own ? " own" : " theirs"));
    // The text height stays at 40, which fixes the vertical numbers: the bubble is 40 + 20 = 60
    // high, and the text starts at 27, 8 below the bubble's top at 19.
    auto layout = ConversationLayout::forRow(768, Size(c.textWidth, 40), c.own);
    EXPECT_EQ(layout.bubble, Rect(c.bubbleX, 19, c.bubbleWidth, 60));
    EXPECT_EQ(layout.text, Rect(c.textX, 27, c.textWidth, 40));
    EXPECT_EQ(layout.avatarX, c.avatarX);
  }
}

TEST(ConversationLayoutTest, RowHeightsAndMeasuredText) {
  // The two heights stand on either side of the switch between the rules: 70 gives 70 + 40 = 110,
  // while 69 gives 112.
  EXPECT_EQ(ConversationLayout::rowHeight(Size(10, 69)), 112);
  EXPECT_EQ(ConversationLayout::rowHeight(Size(10, 70)), 110);
  // Empty text measures nothing in both directions, not the height of one blank line.
  EXPECT_EQ(ConversationLayout::measure("", 768, 18), Size(0, 0));
  // Wrapped to T − 150 with the tweet font less 2 points.
  auto one = ConversationLayout::measure("short", 768, 18);
  // The 400 letters contain no space, so the text has to break inside a word to stay within 768 -
  // 150 = 618.
  auto many = ConversationLayout::measure(std::string(400, 'w') + " end", 768, 18);
  EXPECT_GT(one.width, 0);
  EXPECT_LE(many.width, 768 - 150);
  EXPECT_GT(many.height, 2 * one.height);
}

// The largest unit that fits is used and the remainder is dropped: 3599 seconds are 59 minutes, 60
// days are 8 weeks (56 days) and 400 days are 57 weeks (399 days). Weeks are the largest unit, a
// count of one takes the singular, and a time in the future counts as 0 seconds.
TEST(ConversationLayoutTest, AgesWithoutMonths) {
  struct Case {
    long long seconds;
    const char* text;
  } cases[] = {
      {-5, "0 seconds ago"},  {1, "1 second ago"},    {59, "59 seconds ago"}, {60, "1 minute ago"},
      {3599, "59 minutes ago"}, {3600, "1 hour ago"}, {86400, "1 day ago"},   {8 * 86400, "1 week ago"},
      {60 * 86400, "8 weeks ago"}, {400 * 86400, "57 weeks ago"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConversationLayout::ageWords(c.seconds), c.text) << c.seconds;
}

using testing::ParsedPage;

TEST(MessagePageTest, EachSpanIsOneAnchorAndHostileTextStaysText) {
  const std::string text =
      "see http://a.example/x?y=1&z=2 and @friend_1 #tag <script>alert('x')</script> \"q\" javascript:alert(1)";
  ParsedPage page(MessagePage::page(text, "Wed Aug 27 13:08:45 +0000 2008", true));
  // The whole list is compared, so the javascript: text must not have become a link. The address
  // keeps its ampersand once parsed, the mention leads to the web host's page for that name, and
  // the tag to a search with "#" written as %23.
  EXPECT_EQ(page.all("//a/@href"),
            (std::vector<std::string>{"http://a.example/x?y=1&z=2", "http://" + ServiceHosts::current().web + "/friend_1",
                                      "http://" + ServiceHosts::current().web + "/#search?q=%23tag"}));
  // No script element may exist, yet the parsed body must contain the same characters. Together
  // the two checks show that the markup was escaped and not removed.
  EXPECT_TRUE(page.all("//script").empty());
  auto body = page.all("//body");
  ASSERT_EQ(body.size(), 1u);
  EXPECT_NE(body[0].find("<script>alert('x')</script> \"q\" javascript:alert(1)"), std::string::npos);
  // The offset "+0000" is cut out of the date and the spaces on both sides of it stay, hence the
  // two spaces before the year.
  EXPECT_EQ(page.all("//p"), std::vector<std::string>{"Wed Aug 27 13:08:45  2008"});
}

using testing::message;

TEST(ConversationMailTest, OneBlockPerMessageNewestFirst) {
  testing::DetailTestShell shell;
  auto screen = std::make_shared<ConversationViewController>();
  screen->setCurrentContact("ann");
  screen->setMessages(std::make_shared<Conversation>(
      Conversation{message("2", "me", "ann", "second &amp; last"), message("1", "ann", "me", "first <b>")}));
  // U+2068 and U+2069 are Unicode's first strong isolate and its closing mark. They keep a
  // right-to-left name from reordering the words around it.
  EXPECT_EQ(screen->mailSubject(), "Conversation with @\u2068ann\u2069");
  ParsedPage mail(screen->mailBody());
  // The sample names carry markup of their own. It reads back as the text of the bold element, so
  // names are escaped just as message text is.
  EXPECT_EQ(mail.all("//td/b"), (std::vector<std::string>{"Name <b>me</b>", "Name <b>ann</b>"}));
  EXPECT_EQ(mail.all("//td/a"), (std::vector<std::string>{"@me", "@ann"}));
  EXPECT_EQ(mail.all("//img/@src"), (std::vector<std::string>{"http://img.example/me_normal.png%22",
                                                              "http://img.example/ann_normal.png%22"}));
  auto cells = mail.all("//td[2]");
  ASSERT_EQ(cells.size(), 2u);
  // One message was stored with an entity and the other with a bare "<b>". After parsing, the
  // first shows a single "&", so it was not escaped twice, and the second shows its tag as plain
  // characters.
  EXPECT_NE(cells[0].find("second & last"), std::string::npos);
  EXPECT_NE(cells[1].find("first <b>"), std::string::npos);
}

// A conversation as the screen draws it: the correspondent's bubbles on the left, one's own on the right.
TEST(ConversationGoldenTest, BubblesOnBothSides) {
  testing::TempHome home;  // the message list stores its last refresh in the settings
  testing::DetailTestShell shell;
  // The ages are part of the picture, so the time is pinned. 1219842525 is 27 August 2008,
  // 13:08:45 UTC, and the clock stands three hours after it.
  testing::VirtualClock clock(1219842525 + 3 * 3600);
  for (const char* who : {"me", "ann"}) {
    // Filling with 255 makes the picture opaque, because the loop below writes the first three
    // bytes of a pixel and leaves the fourth, its alpha. The two avatars get different colours, so
    // a swap of sides would change the drawing.
    std::vector<std::uint8_t> pixels(48 * 48 * 4, 255);
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
      pixels[at] = std::string(who) == "me" ? 50 : 230;
      pixels[at + 1] = 128;
      pixels[at + 2] = std::string(who) == "me" ? 230 : 50;
    }
    auto avatar = platform::graphics::Image::fromRGBA(48, 48, pixels.data());
    shell.images[std::string("http://img.example/") + who + "_bigger.png\""] =
        std::make_shared<const platform::graphics::Image>(avatar);
  }
  // The light look: a light bar under the dark grey title, each age over its row.
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    shell.theme = theme;
    // A new screen is made after the theme is set, so nothing from the dark look is carried into
    // the light one.
    auto screen = std::make_shared<ConversationViewController>();
    screen->setCurrentContact("ann");
    screen->setMessages(std::make_shared<Conversation>(Conversation{
        message("4", "me", "ann", "See you at noon then!"),
        message("3", "ann", "me", "Lunch tomorrow? The place on the corner has a new menu."),
        message("2", "me", "ann", "All good, and you?"), message("1", "ann", "me", "Hi there")}));
    screen->view();
    // No window presents this screen, so the appearance step is run by hand before the drawing.
    screen->viewWillAppear(false);
    platform::display::ViewRenderer renderer;
    EXPECT_TRUE(testing::GoldenImage::matches(renderer.renderToImage(*screen->view()),
                                              veltrin::testing::sourceDir() + "/tests/detail/goldens",
                                              theme == 0 ? "conversation" : "conversation-light"));
  }
}

// Hostile messages in a bubble, read back from the drawn table as Home's rows are: the bubble's text alone
// (the table drawn with it and with it hidden), held against the same bubble drawing the message's faultless
// twin, on both sides.
TEST(ConversationBubbleTest, HostileMessagesReadAsHomesRowsOnBothSides) {
  testing::TempHome home;
  testing::DetailTestShell shell;
  for (const bool own : {false, true}) {
    auto screen = std::make_shared<ConversationViewController>();
    screen->setCurrentContact("ann");
    screen->view();
    // The ink of the bubble's text on the table, and where its row stands.
    auto inkOf = [&](const std::string& text, Rect* row) -> std::optional<testing::InkMask> {
      // The service sends a message's text escaped.
      screen->setMessages(std::make_shared<Conversation>(
          Conversation{own ? message("1", "me", "ann", escapeHTML(text)) : message("1", "ann", "me", escapeHTML(text))}));
      // The screen is loaded once per side and its messages are swapped for each text, so the
      // appearance step is repeated before the cell is asked for.
      screen->viewWillAppear(false);
      auto& table = *screen->tableView();
      auto cell = table.cellForRow(platform::ui::IndexPath::forRow(0, 0));
      // Tag 2 is the view that draws the bubble's text. Without a cell or this view the result is
      // empty, which the caller reports as a missing bubble.
      auto label = cell ? cell->contentView()->viewWithTag(2) : nullptr;
      if (!label) return std::nullopt;
      *row = cell->convertRectToView(cell->bounds(), &table);
      // The row is first expressed in the table's coordinates and then moved by the scroll offset,
      // giving its place in the drawn picture. A row at 300 in a table scrolled by 100 stands at
      // 200.
      row->origin.y -= table.bounds().minY();
      platform::display::ViewRenderer renderer;
      const auto with = renderer.renderToImage(table);
      // The two drawings differ in this one view, so their difference is the text's ink without
      // the bubble, avatar or age. The view is shown again afterwards so that the next drawing
      // starts from a complete row.
      label->setHidden(true);
      const auto without = renderer.renderToImage(table);
      label->setHidden(false);
      return testing::InkMask::difference(with, without, Rect(0, 0, with.pixelWidth(), with.pixelHeight()));
    };
    for (const testing::HostileStatus& status : testing::HostileStatuses::all()) {
      SCOPED_TRACE(std::string(status.name) + (own ? ", one's own" : ", the correspondent's"));
      Rect row, alikeRow;
      const auto ink = inkOf(status.hostile, &row), alike = inkOf(status.alike, &alikeRow);
      // Both masks are dereferenced below, so the test has to stop here if either is missing.
      ASSERT_TRUE(ink && alike) << "no bubble";
      const auto fault = testing::HostileStatuses::misread(status, *ink, *alike, row);
      // The streamed text is evaluated only when the expectation fails, that is, when there is a
      // fault to dereference.
      EXPECT_FALSE(fault.has_value()) << *fault;
    }
  }
}

TEST(ConversationToolbarTest, CloseMailReplyAndOpeningAMessage) {
  testing::TempHome home;  // the message list stores its last refresh in the settings
  testing::DetailTestShell shell;
  shell.username = "me";
  // A plain controller under the screen presents it, which gives Close something to dismiss at the
  // end of the test.
  auto host = std::make_shared<platform::ui::ViewController>();
  auto screen = std::make_shared<ConversationViewController>();
  screen->setCurrentContact("ann");
  screen->setMessages(std::make_shared<Conversation>(
      Conversation{message("2", "me", "ann", "mine, the newest"), message("1", "ann", "me", "theirs")}));
  auto window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();
  platform::ui::ViewController::setRootViewController(*window, host);
  host->presentModalViewController(screen, false);
  screen->view();
  const auto& items = screen->toolBar()->items();
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0]->title(), "Close");

  // Reply: to the correspondent although the newest message is one's own.
  // The bar lists its item and the picture button inside it; both are the one control.
  auto reply = testing::ControlFinder::all(*window, testing::ControlFinder::Query::accessibilityLabel("Reply"));
  ASSERT_FALSE(reply.empty());
  EXPECT_TRUE(reply.front().tap());
  EXPECT_EQ(shell.composerRecipients, std::vector<std::string>{"ann"});

  // Mail: the whole conversation; a failure is said for a second.
  EXPECT_TRUE(testing::ControlFinder::byImage(*window, "emailicon.png").tap());
  // The mail sheet is presented by the screen itself and is found as its modal controller. The
  // reply's composer, in contrast, goes through the shell, which merely records it.
  auto mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(screen->modalViewController());
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->subject(), "Conversation with @\u2068ann\u2069");
  EXPECT_TRUE(mail->isBodyHTML());
  EXPECT_TRUE(mail->toRecipients().empty());
  // The test plays the part of the mail sheet reporting its outcome. The screen must answer with
  // the notice and also take the sheet down.
  mail->finish(platform::ui::MailComposeViewController::Failed);
  EXPECT_EQ(shell.notices, std::vector<std::string>{"Error Sending!"});
  EXPECT_FALSE(screen->modalViewController());

  // A tapped message opens on the detail screen, a form sheet with the message toolbar.
  std::size_t before = shell.presented.size();
  // Row 1 is the older message, the one from "ann" with the ID "1". The detail screen therefore
  // has to show ID 1 and her name, with 0 for a message that answers no other.
  screen->didSelectRow(*screen->tableView(), platform::ui::IndexPath::forRow(1, 0));
  ASSERT_EQ(shell.presented.size(), before + 1);
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(shell.presented.back());
  ASSERT_TRUE(navigation);
  EXPECT_EQ(navigation->modalPresentationStyle(), platform::ui::ViewController::FormSheet);
  auto detail = std::dynamic_pointer_cast<TweetViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->isDM());
  EXPECT_EQ(detail->status()->ID(), 1u);
  EXPECT_EQ(detail->status()->screenname().text(), "ann");
  EXPECT_EQ(detail->status()->inreplyToID(), 0u);

  // The mail sheet is gone and the detail screen was merely recorded, so the conversation has
  // nothing over it when Close is tapped.
  items[0]->tap();
  EXPECT_FALSE(host->modalViewController()) << "Close dismisses the screen";
  platform::ui::ViewController::windowWillGoAway(*window);
}

// However the screen goes (its Close, or a dismissal of the whole modal stack), the list stops
// addressing it; while it stays presented under a sheet of its own it is still addressed.
TEST(ConversationLifeTest, TheListStopsAddressingTheScreenWhicheverWayItGoes) {
  testing::TempHome home;  // the message list stores its last refresh in the settings
  testing::DetailTestShell shell;
  testing::VirtualClock clock;
  // Advancing by zero lets work that is already due run without moving the time.
  auto settle = [&] { clock.advance(0); };
  shell.username = "me";
  auto list = std::make_shared<MessagesViewController>();
  auto window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();
  platform::ui::ViewController::setRootViewController(*window, list);
  for (bool byStack : {false, true}) {
    SCOPED_TRACE(byStack ? "the stack dismissed" : "Close");
    // The list plays both parts here: it presents the screen and holds it as its receiver.
    auto& host = list;
    auto screen = std::make_shared<ConversationViewController>();
    screen->setCurrentContact("ann");
    screen->setMessages(std::make_shared<Conversation>(Conversation{message("1", "ann", "me", "hi")}));
    screen->setDelegate(list);
    host->presentModalViewController(screen, false);
    screen->view();
    list->setTheReceiver(screen);
    // Covering the screen with a sheet takes it out of sight without ending it. The receiver must
    // survive both the covering and the return.
    screen->presentModalViewController(std::make_shared<platform::ui::ViewController>(), false);
    settle();
    screen->dismissModalViewControllerAnimated(false);
    settle();
    EXPECT_EQ(list->theReceiver().lock(), screen) << "a sheet over it leaves it addressed";
    if (byStack) {
      // The presenter takes the screen down here, so the Close button's action does not run and
      // cannot be what clears the receiver.
      host->dismissModalViewControllerAnimated(false);
    } else {
      screen->toolBar()->items()[0]->tap();
    }
    settle();
    EXPECT_FALSE(host->modalViewController());
    // The local pointer still keeps the screen alive, so an empty result means that the list let
    // go of it and not that the weak pointer ran out by itself.
    EXPECT_EQ(list->theReceiver().lock(), nullptr);
  }
  platform::ui::ViewController::windowWillGoAway(*window);
}

TEST(ConversationLookTest, LinkColourTitleAndRotationFollowTheSettings) {
  testing::TempHome home;  // the message list stores its last refresh in the settings
  testing::DetailTestShell shell;
  shell.username = "me";
  auto screen = std::make_shared<ConversationViewController>();
  screen->setCurrentContact("ann");
  screen->setMessages(std::make_shared<Conversation>(Conversation{message("1", "ann", "me", "see @bob")}));
  // One screen serves both looks, so the link colour has to be read from the settings whenever the
  // mail is built. The other look's colour must be absent as well.
  for (int theme : {0, 1}) {
    shell.theme = theme;
    const std::string body = screen->mailBody();
    EXPECT_NE(body.find(theme == 1 ? "rgb(0, 134, 227)" : "rgb(57, 153, 189)"), std::string::npos) << theme;
    EXPECT_EQ(body.find(theme == 1 ? "rgb(57, 153, 189)" : "rgb(0, 134, 227)"), std::string::npos) << theme;
  }
  shell.theme = 1;
  screen->view();
  EXPECT_TRUE(screen->toolBar()->drawsLightStrip()) << "the light look's grey title sits on a light bar";
  for (int mode : {0, 1}) {
    shell.rotateModeSetting = mode;
    // Orientation 1 is portrait and 4 is a landscape one. Rotation mode 0 admits both, while mode
    // 1 refuses the landscape.
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(1));
    EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(4), mode == 0);
  }
  screen->willAnimateRotationToInterfaceOrientation(4, 0.3);
  screen->willAnimateRotationToInterfaceOrientation(2, 0.3);
  // What is recorded is not the orientation passed in: landscape 4 is recorded as 1 and the
  // upside-down portrait 2 as 0.
  EXPECT_EQ(shell.recordedOrientations, (std::vector<int>{1, 0}));
  // The table is hidden by hand to show that the end of a rotation brings it back.
  screen->tableView()->setHidden(true);
  screen->didRotateFromInterfaceOrientation(1);
  EXPECT_FALSE(screen->tableView()->isHidden());
}

class ConversationScreenTest : public testing::ServiceScreenTest {
 protected:
  // The list fetched, and the conversation with a party that has both received and sent messages.
  void openConversation() {
    list_ = std::make_shared<MessagesViewController>();
    list_->view();
    list_->getMessages();
    ASSERT_TRUE(clock_.runUntil([&] { return !list_->isBusy(); }, 30));
    // The search stops at the first conversation with messages from both sides, because opening it
    // sets screen_ and that ends the loop.
    for (int row = 0; row < list_->tableView()->numberOfRowsInSection(0) && !screen_; ++row) {
      const auto& conversation = *list_->senders().at(list_->otherParty(row));
      bool own = false, theirs = false;
      // The conditional picks which of the two flags to set, so one pass over the messages tells
      // whether both sides have written.
      for (const Value& m : conversation) (m["sender_screen_name"].stringValue() == shell_.username ? own : theirs) = true;
      if (own && theirs) screen_ = list_->openConversation(row);
    }
    ASSERT_TRUE(screen_) << "no conversation both ways";
    screen_->view();
  }
  // Returns the first row whose sender is on the wanted side, or -1 when there is none.
  int rowOf(bool own) const {
    const auto& messages = *screen_->messages();
    for (std::size_t i = 0; i < messages.size(); ++i)
      if ((messages[i]["sender_screen_name"].stringValue() == shell_.username) == own) return static_cast<int>(i);
    return -1;
  }
  // Compares by message ID and not by position, so the same check serves the screen's messages,
  // the shell's lists and the stored ones.
  static bool holds(const std::vector<Value>& list, std::uint64_t id) {
    return std::any_of(list.begin(), list.end(), [&](const Value& m) { return MessageGrouping::messageID(m) == id; });
  }

  std::shared_ptr<MessagesViewController> list_;
  std::shared_ptr<ConversationViewController> screen_;
};

TEST_F(ConversationScreenTest, DeletingReceivedAndSentMessagesAfterTheServiceConfirms) {
  openConversation();
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "sent" : "received");
    int row = rowOf(own);
    ASSERT_GE(row, 0);
    // The ID is noted before the deletion, since afterwards the row number stands for another
    // message or for none.
    std::uint64_t id = MessageGrouping::messageID((*screen_->messages())[static_cast<std::size_t>(row)]);
    std::size_t rows = screen_->messages()->size();
    std::size_t flags = shell_.readFlags.size();
    screen_->commitEditingStyle(*screen_->tableView(), platform::ui::TableViewCell::EditingStyle::Delete,
                                platform::ui::IndexPath::forRow(row, 0));
    EXPECT_EQ(shell_.notices.back(), ConversationViewController::kDeletingNotice);
    // The answer arrives while the clock is run below, so at this point the request is out and the
    // row must still be there.
    EXPECT_EQ(screen_->messages()->size(), rows) << "nothing goes before the service answers";
    ASSERT_TRUE(clock_.runUntil([&] { return screen_->pendingDeletions() == 0; }, 30));
    EXPECT_EQ(screen_->messages()->size(), rows - 1);
    EXPECT_FALSE(holds(*screen_->messages(), id));
    EXPECT_FALSE(holds(own ? shell_.sent : shell_.received, id));
    // Read flags go with received messages alone: deleting one of those drops a flag, while
    // deleting a sent message leaves their number unchanged.
    EXPECT_EQ(shell_.readFlags.size(), own ? flags : flags - 1);
    // The deletion has to reach the database too, or the message would come back the next time the
    // stored lists are loaded.
    auto stored = own ? shell_.db->loadStoredDMsSent(shell_.username) : shell_.db->loadStoredDMs(shell_.username);
    EXPECT_FALSE(holds(stored.messages, id));
    EXPECT_FALSE(shell_.noticeUp);
  }
}

// The list's row of a conversation losing messages one by one: it shows the newest message left, in its
// place by age, until the last one goes and the row with it.
TEST_F(ConversationScreenTest, TheListRowShowsWhatIsLeftOfTheConversation) {
  openConversation();
  const std::string party = screen_->currentContact();
  // The row is searched for anew after each deletion, because the conversation may move when its
  // newest message goes. -1 means that the party has no row.
  auto rowOfParty = [&]() -> int {
    for (int row = 0; row < list_->tableView()->numberOfRowsInSection(0); ++row)
      if (list_->otherParty(row) == party) return row;
    return -1;
  };
  while (!screen_->messages()->empty()) {
    SCOPED_TRACE(std::to_string(screen_->messages()->size()) + " messages left");
    // Row 0 is the newest message, so each round takes away the very one the list was showing and
    // forces it to fall back on the next.
    screen_->commitEditingStyle(*screen_->tableView(), platform::ui::TableViewCell::EditingStyle::Delete,
                                platform::ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(clock_.runUntil([&] { return screen_->pendingDeletions() == 0; }, 30));
    const int row = rowOfParty();
    if (screen_->messages()->empty()) {
      EXPECT_EQ(row, -1) << "no row for a conversation with nothing left";
      break;
    }
    ASSERT_GE(row, 0);
    const auto& headers = list_->grouping().sortedHeaders();
    EXPECT_EQ(MessageGrouping::messageID(headers[static_cast<std::size_t>(row)]),
              MessageGrouping::messageID(screen_->messages()->front()));
    // Neighbouring rows are compared by "thedate", which must not decrease down the list. Equal
    // values are allowed, and a single row has nothing to compare.
    for (std::size_t i = 1; i < headers.size(); ++i)
      EXPECT_LE(headers[i - 1]["thedate"].longLongValue(), headers[i]["thedate"].longLongValue()) << "row " << i;
    auto cell = list_->cellForRow(*list_->tableView(), platform::ui::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contentView()->viewWithTagAs<platform::ui::Label>(MessagesViewController::kCountTag)->text(),
              std::to_string(screen_->messages()->size()));
  }
}

TEST_F(ConversationScreenTest, ARefusedDeletionRemovesNothing) {
  openConversation();
  // The message is gone from the service already: the second deletion is refused.
  Value& entry = (*screen_->messages())[0];
  // The real ID is read before "id_str" is overwritten, because the last checks look for it in the
  // shell's lists. The request then carries an ID that the service refuses.
  std::uint64_t id = MessageGrouping::messageID(entry);
  entry.asDictionary()->set("id_str", Value("999999999999"));
  std::size_t rows = screen_->messages()->size();
  screen_->deleteMessage(0);
  ASSERT_TRUE(clock_.runUntil([&] { return screen_->pendingDeletions() == 0; }, 30));
  EXPECT_EQ(screen_->messages()->size(), rows);
  EXPECT_TRUE(holds(shell_.received, id) || holds(shell_.sent, id));
  ASSERT_FALSE(shell_.notices.empty());
  EXPECT_NE(shell_.notices.back(), ConversationViewController::kDeletingNotice) << "the refusal is shown";
  EXPECT_TRUE(shell_.noticeUp);
  // The refusal stays up at first and must be gone two seconds later without being dismissed by
  // hand.
  clock_.advance(2.0);
  EXPECT_FALSE(shell_.noticeUp);
}

TEST_F(ConversationScreenTest, ClosingCancelsEveryDeletion) {
  openConversation();
  std::size_t rows = screen_->messages()->size();
  ASSERT_GE(rows, 2u);
  screen_->deleteMessage(0);
  // Index 1 still means the second message, because the first one stays in place until its
  // deletion is confirmed.
  screen_->deleteMessage(1);
  EXPECT_EQ(screen_->pendingDeletions(), 2u);
  {
    testing::ScreenWindow shown(screen_);
    ASSERT_TRUE(shown.tap(testing::ControlFinder::Query::title("Close")));
  }
  // The clock has not been run by this test since the requests went out, so reaching zero comes
  // from closing the screen.
  EXPECT_EQ(screen_->pendingDeletions(), 0u);
  // The fixture still owns the screen, so an expired receiver shows that closing cleared it.
  EXPECT_TRUE(list_->theReceiver().expired());
  // A whole fetch later, no answer has reached the closed screen.
  list_->getMessages();
  ASSERT_TRUE(clock_.runUntil([&] { return !list_->isBusy(); }, 30));
  EXPECT_EQ(screen_->messages()->size(), rows);
}

TEST_F(ConversationScreenTest, TheReplyGoesToTheCorrespondent) {
  openConversation();
  // Newest message one's own, then none left: the composer is addressed to the correspondent each time.
  std::stable_partition(screen_->messages()->begin(), screen_->messages()->end(), [&](const Value& m) {
    return m["sender_screen_name"].stringValue() == shell_.username;
  });
  // With one's own messages moved to the front, a recipient taken from the newest sender would be
  // wrong. With the list emptied afterwards, there is no message left to take one from.
  screen_->doDM();
  screen_->messages()->clear();
  screen_->doDM();
  EXPECT_EQ(shell_.composerRecipients, std::vector<std::string>(2, screen_->currentContact()));
  // A message sent from here refreshes the list with this screen as receiver.
  shell_.composerRefresh();
  // The shell kept the callback given with the last composer, and running it plays the sending of
  // a message. The list must address this screen before the new messages arrive.
  EXPECT_EQ(list_->theReceiver().lock(), screen_);
  ASSERT_TRUE(clock_.runUntil([&] { return !list_->isBusy(); }, 30));
  // The pointers are compared, so the screen has to hold the very conversation the refreshed list
  // holds and not a copy of it.
  EXPECT_EQ(screen_->messages(), list_->senders().at(screen_->currentContact()));
}

}  // namespace
}  // namespace veltrin
