/*
 * Drives a timeline row through setStatus, then checks what it shows and what it reports to its
 * delegate. Widths follow the shell's orientation and split setting, ages are counted from a fixed
 * clock, and a recorder turns delegate calls into strings. Several tests hand one cell a second
 * status, because a reused row must drop the old row's marks, sheet and popover. The tests that
 * tap buttons put the row in a window first, after its status is set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/timeline/TimeZoneCell.h"
#include "TimelineTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "support/InkMask.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::Rect;

// Logs a delegate call as a word plus the status ID or username, "reply 8" for instance, so whole
// sequences compare as strings. It only records: toggleFave leaves the status unchanged.
struct CellRecorder : TimeZoneCellDelegate {
  std::vector<std::string> calls;
  void record(const char* what, const std::shared_ptr<MyStatus>& s) { calls.push_back(what + std::to_string(s->ID())); }
  void normalReplyWithStatus(const std::shared_ptr<MyStatus>& s) override { record("reply ", s); }
  void replyAllWithStatus(const std::shared_ptr<MyStatus>& s) override { record("replyAll ", s); }
  void dmTweetWithStatus(const std::shared_ptr<MyStatus>& s) override { record("dm ", s); }
  void retweetQuoteWithStatus(const std::shared_ptr<MyStatus>& s) override { record("quote ", s); }
  void retweetNormalWithStatus(const std::shared_ptr<MyStatus>& s) override { record("retweet ", s); }
  void emailTweetWithStatus(const std::shared_ptr<MyStatus>& s) override { record("email ", s); }
  void toggleFave(const std::shared_ptr<MyStatus>& s) override { record("fave ", s); }
  void translateTweet2(const std::shared_ptr<MyStatus>& s) override { record("translate ", s); }
  // A null account is accepted and logged as "none", whereas showProfile dereferences its user and
  // needs a real one.
  void showMyProfile(const std::shared_ptr<UserAccount>& a) override {
    calls.push_back("myProfile " + (a ? a->username().text() : std::string("none")));
  }
  void showProfile(const std::shared_ptr<UserAccount>& u) override {
    calls.push_back("profile " + u->username().text());
    lastUser = u;
  }
  // Shares ownership of the user last passed to showProfile, so its fields can still be read after
  // the tap has returned.
  std::shared_ptr<UserAccount> lastUser;
  void setThreadStatus(const std::shared_ptr<MyStatus>& s) override { record("thread ", s); }
};

// Members are built in the order declared and destroyed in reverse, so the temporary home exists
// before the shell and outlives it. The clock starts at the instant the age checks count from.
class TimeZoneCellTest : public ::testing::Test {
 protected:
  TempHome home;
  VirtualClock clock{1300000000};
  RecordingTimelineShell shell;
  std::shared_ptr<CellRecorder> recorder = std::make_shared<CellRecorder>();
};

TEST_F(TimeZoneCellTest, GeometryFollowsTheLayoutWidth) {
  struct Case {
    int orientation, split;
    double name, text, ageX;
  };
  // The name is 12 wider than the text, and the age starts 102 past the text's width. Name widths
  // are 150 less than 768, 512 and 1024: 768 - 150 = 618. In landscape, split 1 gives the narrow
  // layout, 0 and 2 the wide one.
  const Case cases[] = {{0, 1, 618, 606, 708}, {1, 1, 362, 350, 452}, {1, 0, 874, 862, 964}, {1, 2, 874, 862, 964}};
  auto status = statusWithID(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + "/" + std::to_string(c.split));
    shell.orientation = c.orientation;
    shell.splitSetting = c.split;
    // Created only after the shell is set, because the name takes its width at creation and a
    // later setStatus does not change it.
    auto cell = TimeZoneCell::create();
    cell->setStatus(status);
    auto& content = *cell->contentView();
    EXPECT_EQ(content.viewWithTag(2)->frame().size.width, c.name);
    EXPECT_EQ(content.viewWithTag(1)->frame().size.width, c.text);
    EXPECT_EQ(content.viewWithTag(1)->frame().size.height,
              std::floor(status->heightForAttributedStringWithWidth(c.text)));
    EXPECT_EQ(content.viewWithTag(3)->frame(), Rect(c.ageX, 17, 56, 20));
  }

  // Made in portrait, reused in landscape: the name keeps its width, the text and the age follow.
  shell.orientation = 0;
  auto cell = TimeZoneCell::create();
  shell.orientation = 1;
  shell.splitSetting = 1;
  cell->setStatus(status);
  EXPECT_EQ(cell->contentView()->viewWithTag(2)->frame().size.width, 618);
  EXPECT_EQ(cell->contentView()->viewWithTag(1)->frame().size.width, 350);
  EXPECT_EQ(cell->contentView()->viewWithTag(3)->frame().origin.x, 452);
}

// The reply button keeps its frame, reaching 12 points past the row's right edge and 17 below its bottom;
// what it draws lies inside the row, so it covers nothing of the next row and stays in a window as wide as
// the row.
TEST_F(TimeZoneCellTest, TheReplyButtonsPictureLiesInsideTheRowItsFrameOverhangs) {
  for (const double width : {768.0, 1024.0, 512.0}) {
    SCOPED_TRACE(width);
    auto cell = TimeZoneCell::create();
    cell->setStatus(statusWithID(10));
    cell->setFrame(Rect(0, 0, width, 102));
    // Forces the layout now, so that the button's frame is worked out from the new bounds before
    // it is read.
    cell->layoutIfNeeded();
    auto& content = *cell->contentView();
    const Rect row = content.bounds();
    auto reply = ControlFinder::byImage(*cell, "reply2.png");
    ASSERT_TRUE(reply);
    platform::ui::View& button = *reply.view();
    // At width 768 this is (708, 47, 72, 72), which ends at 780 and 119 while the row ends at 768
    // and 102.
    EXPECT_EQ(button.frame(), Rect(row.width() - 60, row.height() - 55, 72, 72));
    platform::display::ViewRenderer renderer;
    // Only the button is rendered, so the ink found is its own and not the row's text. The ink box
    // is then used as button coordinates, which relies on one pixel per point.
    const auto picture = renderer.renderToImage(button);
    const Rect ink = InkMask::opaque(picture, Rect(0, 0, picture.pixelWidth(), picture.pixelHeight())).inkBounds();
    // An empty box could meet both edge checks below without proving anything.
    ASSERT_FALSE(ink.isEmpty()) << "the reply button draws nothing";
    const Rect drawn = button.convertRectToView(ink, &content);
    EXPECT_LE(drawn.maxX(), row.maxX()) << "the picture runs past the row's right edge";
    EXPECT_LE(drawn.maxY(), row.maxY()) << "the picture runs into the next row";
  }
}

TEST_F(TimeZoneCellTest, ShortAges) {
  // Ages round down and change unit exactly at the boundary: 86399 / 3600 is 23 hours, and 2419199
  // is one second short of 28 days, so still 3 weeks. From 28 days on the text is "months", with
  // no number or trailing space. Negative ages count as zero.
  const std::pair<long long, const char*> cases[] = {
      {59, "59 s "}, {60, "1 m "}, {86399, "23 h "}, {86400, "1 d "}, {2419199, "3 w "}, {2419200, "months"}, {-5, "0 s "}};
  for (const auto& [seconds, text] : cases) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(TimeZoneCell::shortAge(seconds), text);
  }
  // 1300000000 is Sun Mar 13 07:06:40 2011 UTC; the offset in the stamp is honoured.
  EXPECT_EQ(TimeZoneCell::getPostedTime("Sun Mar 13 07:01:40 +0000 2011"), "5 m ");
  // 09:01:40 at +0200 is 07:01:40 UTC, 300 seconds before the clock.
  EXPECT_EQ(TimeZoneCell::getPostedTime("Sun Mar 13 09:01:40 +0200 2011"), "5 m ");
  // This stamp lies 53 minutes 20 seconds ahead of the clock, so it shows as zero rather than a
  // negative age.
  EXPECT_EQ(TimeZoneCell::getPostedTime("Sun Mar 13 08:00:00 +0000 2011"), "0 s ");
}

TEST_F(TimeZoneCellTest, MarksAndRetweetLineFollowTheStatus) {
  auto cell = TimeZoneCell::create();
  auto& content = *cell->contentView();
  auto plain = statusWithID(5);
  cell->setStatus(plain);
  EXPECT_FALSE(content.viewWithTag(6)->isHidden()) << "unread mark while never drawn";
  EXPECT_TRUE(content.viewWithTag(5)->isHidden());
  EXPECT_TRUE(content.viewWithTag(8)->isHidden());
  EXPECT_TRUE(content.viewWithTag(9)->isHidden());
  plain->setR_c(1);
  plain->setisFave(2);
  // The same object is handed over again after its fields changed, so setStatus must refresh the
  // marks even when the pointer is the one it already holds.
  cell->setStatus(plain);
  EXPECT_TRUE(content.viewWithTag(6)->isHidden());
  EXPECT_FALSE(content.viewWithTag(9)->isHidden());

  shell.nameOption = 1;
  // The outer user, rita, is the one who retweeted and fills label 4; the nested user, olga, wrote
  // the text and fills label 2. With nameOption at 1 that label shows the screen name, not "Olga".
  auto retweet = std::make_shared<MyStatus>(platform::foundation::Value(platform::foundation::Dictionary{
      {"id_str", "6"}, {"user", platform::foundation::Dictionary{{"screen_name", "rita"}}},
      {"retweeted_status", platform::foundation::Dictionary{
                               {"id_str", "6"}, {"text", "hi"},
                               {"user", platform::foundation::Dictionary{{"screen_name", "olga"}, {"name", "Olga"}}}}}}));
  cell->setStatus(retweet);
  EXPECT_EQ(content.viewWithTagAs<platform::ui::Label>(4)->text(), "Retweeted by @rita");
  EXPECT_FALSE(content.viewWithTag(5)->isHidden());
  EXPECT_EQ(content.viewWithTagAs<platform::ui::Label>(2)->text(), "olga");
  // Going back to an ordinary status must clear what the retweet left in the reused row.
  cell->setStatus(plain);
  EXPECT_EQ(content.viewWithTagAs<platform::ui::Label>(4)->text(), "");
  EXPECT_TRUE(content.viewWithTag(5)->isHidden());
}

TEST_F(TimeZoneCellTest, ARowsTextNeverPartsATagFromItsHash) {
  // The character after the hash varies by script, and one tag starts with a digit, because
  // line-breaking rules depend on character class. The text puts each tag after a space, after a
  // bracket and at the very end.
  for (const std::string tag : {"#release", "#\u00fcber", "#\u65e5\u672c\u8a9e", "#\ud55c\uad6d", "#2010"}) {
    SCOPED_TRACE(tag);
    auto status = std::make_shared<MyStatus>(platform::foundation::Value(platform::foundation::Dictionary{
        {"id_str", "7"}, {"text", "notes on the newest build " + tag + " and (" + tag + ") more " + tag},
        {"user", platform::foundation::Dictionary{{"screen_name", "olga"}}}}));
    auto setter = status->getFrameSetter();
    const auto& laid = setter->attributedString();
    bool aLineBeganWithTheTag = false;
    // Sweeping the width in small steps moves the break points across the text, so the check does
    // not hang on one lucky width.
    for (double width = 40; width <= 400; width += 3) {
      auto frame = setter->createFrame({0, 0}, Rect(0, 0, width, 1000));
      for (const auto& line : frame->lines()) {
        const auto range = line.stringRange();
        // Line ranges count in the attributed string's own units, while substr needs UTF-8 bytes;
        // the two differ once a tag holds a character such as ü, which takes two bytes.
        const std::size_t begin = laid.byteOffset(range.location), end = laid.byteOffset(range.location + range.length);
        const std::string shown = laid.string().substr(begin, end - begin);
        // Trailing spaces are skipped to find the last visible character. A hash there means the
        // tag was cut off from it. A line of spaces alone gives npos, which must be ruled out
        // before indexing.
        const auto last = shown.find_last_not_of(' ');
        ASSERT_FALSE(last != std::string::npos && shown[last] == '#') << width << ": \"" << shown << "\"";
        // Shows that a break just before the whole tag did occur. Without this, a layout that
        // never wrapped near a tag would pass unnoticed.
        aLineBeganWithTheTag = aLineBeganWithTheTag || shown.rfind(tag, 0) == 0;
      }
    }
    EXPECT_TRUE(aLineBeganWithTheTag) << "a line still breaks before the tag";
  }
}

TEST_F(TimeZoneCellTest, SheetButtonsAndAvatarTaps) {
  auto cell = TimeZoneCell::create();
  cell->setDelegate(recorder);
  auto status = statusWithID(8, "bob");
  cell->setStatus(status);
  auto window = showRowInWindow(cell);
  auto tapReply = [&] { return ControlFinder::byImage(*cell, "reply2.png").tap(); };
  const std::pair<const char*, const char*> expected[] = {
      {"Reply", "reply 8"},        {"Reply All", "replyAll 8"}, {"Direct Message", "dm 8"},
      {"Quoted Retweet (RT)", "quote 8"}, {"Retweet", "retweet 8"}, {"Email Tweet", "email 8"},
      {"Favorite", "fave 8"},      {"Translate", "translate 8"}};
  // Each pass opens the sheet afresh and looks for the button from the window, not the cell.
  // Favorite stays at index 6 with the same title throughout, since the recorder does not alter
  // the status.
  for (const auto& [title, call] : expected) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(tapReply());
    ASSERT_TRUE(cell->actionSheet() && cell->actionSheet()->isVisible());
    EXPECT_EQ(cell->actionSheet()->buttonTitleAtIndex(6), "Favorite");
    ASSERT_TRUE(ControlFinder::byTitle(*window, title).tap());
    // Calling back() on an empty vector is undefined, so a tap that reported nothing must stop the
    // test here.
    ASSERT_FALSE(recorder->calls.empty());
    EXPECT_EQ(recorder->calls.back(), call);
  }
  // No new setStatus follows, so the title has to be chosen from the status when the sheet opens.
  // This sheet is left open for the reuse check below.
  status->setisFave(1);
  ASSERT_TRUE(tapReply());
  EXPECT_EQ(cell->actionSheet()->buttonTitleAtIndex(6), "UnFavorite");
  // Reusing the row closes its sheet without an action.
  recorder->calls.clear();
  cell->setStatus(statusWithID(9));
  EXPECT_FALSE(cell->actionSheet()->isVisible());
  EXPECT_TRUE(recorder->calls.empty());

  // With alice as the current account, a tap on her own avatar goes to showMyProfile and a tap on
  // bob's goes to showProfile.
  shell.account = std::make_shared<UserAccount>();
  shell.account->setUsername(DecodedText("alice"));
  cell->setStatus(statusWithID(10, "alice"));
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*cell, "Profile").tap());
  cell->setStatus(statusWithID(11, "bob"));
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*cell, "Profile").tap());
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"myProfile alice", "profile bob"}));
}

TEST_F(TimeZoneCellTest, TheAvatarCarriesTheAuthorsRecordAndTheThreadButtonOpensItsConversation) {
  using platform::foundation::Dictionary;
  using platform::foundation::Value;
  // The four counts all differ, and the user's creation date is not the status's, so a swapped or
  // misplaced field shows up in the checks below. The dictionary is moved into the status and must
  // not be read afterwards.
  Dictionary user{{"screen_name", "carol"}, {"name", "Carol C."}, {"id_str", "7"},
                  {"profile_image_url", "http://img.test/carol_normal.png"}, {"url", "http://carol.test"},
                  {"statuses_count", 11}, {"favourites_count", 12}, {"friends_count", 13}, {"followers_count", 14},
                  {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}, {"verified", true}};
  auto status = std::make_shared<MyStatus>(Value(Dictionary{
      {"id_str", "40"}, {"text", "@alice yes"}, {"user", std::move(user)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"},
      {"favorited", false}, {"source", "web"}, {"in_reply_to_status_id_str", "39"}}));
  auto cell = TimeZoneCell::create();
  cell->setDelegate(recorder);
  cell->setStatus(status);
  auto window = showRowInWindow(cell);

  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*cell, "Profile").tap());
  ASSERT_TRUE(recorder->lastUser);
  const UserAccount& author = *recorder->lastUser;
  EXPECT_EQ(author.username().text(), "carol");
  EXPECT_EQ(author.website().text(), "http://carol.test");
  EXPECT_EQ(author.statusCount(), 11);
  EXPECT_EQ(author.favesCount(), 12);
  EXPECT_EQ(author.friends(), 13);
  EXPECT_EQ(author.followers(), 14);
  EXPECT_EQ(author.createdAt().text(), "Mon Jan 01 00:00:00 +0000 2007");
  EXPECT_EQ(author.verified(), 1);

  // The cast gives null if the tagged view is missing or is not a button, and the assertion stops
  // the test before its frame is used as the expected anchor.
  auto* thread = dynamic_cast<platform::ui::Button*>(cell->contentView()->viewWithTag(TimeZoneCell::kThreadButtonTag).get());
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(ControlFinder::byImage(*cell, "isReply.png").tap());
  ASSERT_TRUE(cell->popoverController());
  EXPECT_TRUE(cell->popoverController()->isPopoverVisible());
  EXPECT_EQ(cell->popoverController()->popoverContentSize(), (platform::ui::Size{540, 540}));
  EXPECT_EQ(cell->popoverController()->anchorRect(), thread->frame()) << "from the thread button";
  ASSERT_TRUE(shell.conversationChosen);
  // Calls the callback the shell was given, standing in for a tap on status 39 inside the popover;
  // the cell must pass it on to its delegate through setThreadStatus.
  shell.conversationChosen(statusWithID(39));
  EXPECT_EQ(recorder->calls.back(), "thread 39") << "a status tapped there goes to the pane";
  cell->setStatus(statusWithID(41));
  EXPECT_FALSE(cell->popoverController()->isPopoverVisible()) << "a reused row closes it";
}

}  // namespace
}  // namespace veltrin::testing
