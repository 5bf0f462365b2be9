// The self-drawn rows: marks and their offsets, backgrounds by look and flags, the highlight, the short
// age and the row's sheet, read from the recorded drawing.
#include <gtest/gtest.h>

#include "Classes/store/ModelAppServices.h"
#include "Classes/timeline/MentionCell.h"
#include "Classes/views/BundleImages.h"
#include "TimelineTestSupport.h"
#include "support/controls/ControlFinder.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin::testing {
namespace {

using platform::graphics::DrawCommand;
using platform::graphics::Image;
using platform::ui::Rect;

// Makes "alice" the signed-in user for as long as the object lives. It registers itself as the one
// global delegate and clears that on destruction, so two of these must not overlap.
struct ActiveAccount : ModelAppServices {
  ActiveAccount() { ModelAppServices::setDelegate(this); }
  ~ActiveAccount() override { ModelAppServices::setDelegate(nullptr); }
  std::optional<std::string> activeUsername() const override { return "alice"; }
  std::optional<std::string> myMentionString() const override { return "@alice"; }
};

// Logs each choice as its action and the status's ID, such as "reply:77", so one comparison checks
// the action, the status and the order. Profile calls are logged by user name, or as plain
// "myProfile".
struct RowOwner : TimeZoneCellDelegate {
  std::vector<std::string> calls;
  void note(const char* what, const std::shared_ptr<MyStatus>& s) { calls.push_back(what + std::to_string(s->ID())); }
  void normalReplyWithStatus(const std::shared_ptr<MyStatus>& s) override { note("reply:", s); }
  void replyAllWithStatus(const std::shared_ptr<MyStatus>& s) override { note("replyAll:", s); }
  void dmTweetWithStatus(const std::shared_ptr<MyStatus>& s) override { note("dm:", s); }
  void retweetQuoteWithStatus(const std::shared_ptr<MyStatus>& s) override { note("quote:", s); }
  void retweetNormalWithStatus(const std::shared_ptr<MyStatus>& s) override { note("retweet:", s); }
  void emailTweetWithStatus(const std::shared_ptr<MyStatus>& s) override { note("mail:", s); }
  void toggleFave(const std::shared_ptr<MyStatus>& s) override { note("fave:", s); }
  void translateTweet2(const std::shared_ptr<MyStatus>& s) override { note("translate:", s); }
  void showMyProfile(const std::shared_ptr<UserAccount>&) override { calls.push_back("myProfile"); }
  void showProfile(const std::shared_ptr<UserAccount>& user) override { calls.push_back("profile:" + user->username().text()); }
  // Leaves no trace in `calls`, so the exact comparisons of the log don't depend on it.
  void setThreadStatus(const std::shared_ptr<MyStatus>&) override {}
};

// Builds a status from the same kind of JSON values the service sends, always with ID 77 and a
// fixed creation time. That time is 90 seconds before the fixture's clock, which is why its age
// reads "1 m ".
std::shared_ptr<MyStatus> rowStatus(const std::string& author, const std::string& text, bool reply, bool geo, bool fave) {
  platform::foundation::Dictionary user{{"screen_name", author}, {"name", author + " Name"}, {"id_str", "1"},
                                        {"geo_enabled", geo ? 1 : 0}};
  // A status that is no reply carries an explicit null here, while "geo" below is left out
  // altogether when there is no place.
  platform::foundation::Dictionary status{
      {"id_str", "77"}, {"text", text}, {"user", std::move(user)}, {"created_at", "Sun Mar 13 07:05:10 +0000 2011"},
      {"favorited", fave}, {"source", "web"},
      {"in_reply_to_status_id_str", reply ? platform::foundation::Value("5") : platform::foundation::Value(nullptr)}};
  if (geo)
    status.set("geo", platform::foundation::Value(platform::foundation::Dictionary{
                          {"coordinates", platform::foundation::Value(platform::foundation::Array{
                                              platform::foundation::Value(1.5), platform::foundation::Value(2.5)})}}));
  return std::make_shared<MyStatus>(platform::foundation::Value(std::move(status)));
}

// Reads what a row drew from its recorded commands instead of from pixels, so a check can ask
// which image or text went where.
class MentionCellTest : public ::testing::Test {
 protected:
  // The recorded commands of one drawing pass of a 768 × 120 row.
  std::vector<DrawCommand> draw(MentionCellView& view) {
    // The tests change the status or the shell behind the view's back, for example with
    // `setToRead`; marking the view first makes sure that a new pass is recorded.
    view.setNeedsDisplay();
    view.displayIfNeeded();
    return view.lastDrawing() ? view.lastDrawing()->commands() : std::vector<DrawCommand>{};
  }
  // The rectangles come back in drawing order; an empty list means the image was not drawn.
  static std::vector<Rect> imageRects(const std::vector<DrawCommand>& commands, const Image& image) {
    std::vector<Rect> rects;
    for (const auto& c : commands)
      if (c.kind == DrawCommand::Kind::DrawImage && c.image == image) rects.push_back(c.rect);
    return rects;
  }
  static std::vector<std::string> texts(const std::vector<DrawCommand>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands)
      if (c.kind == DrawCommand::Kind::DrawText) out.push_back(c.text);
    return out;
  }
  // The x of the age text.
  static double ageX(const std::vector<DrawCommand>& commands) {
    // Finds the age by its exact text, trailing space included, so it works only for statuses
    // whose age is "1 m " on the fixture's clock. The answer is -1 when no such text was drawn.
    for (const auto& c : commands)
      if (c.kind == DrawCommand::Kind::DrawText && c.text == "1 m ") return c.rect.origin.x;
    return -1;
  }

  // 1300000000 is Sun Mar 13 07:06:40 2011 UTC; the ages expected in these tests are counted from
  // that moment.
  VirtualClock clock{1300000000};
  ActiveAccount account;
  RecordingTimelineShell shell;
};

TEST_F(MentionCellTest, MarksStandAtTheirOffsetsBeforeTheAge) {
  struct Case {
    bool attachment, reply, geo, fave;
    double attachmentOffset, replyOffset, geoOffset, faveOffset;
  };
  // Offsets are distances to the left of the age, and 0 means the mark must be absent. The mark
  // nearest the age stands at 30 and the second at 55, with 20 more for each one after that: all
  // four give 30, 55, 75, 95, while a reply with a place gives 30 and 55.
  const Case cases[] = {
      {true, true, true, true, 30, 55, 75, 95},
      {false, false, false, true, 0, 0, 0, 30},
      {false, true, true, false, 0, 30, 55, 0},
      {true, false, false, true, 30, 0, 0, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.attachment << c.reply << c.geo << c.fave);
    // The picture link in the text is what brings out the attachment mark.
    auto status = rowStatus("bob", c.attachment ? "see http://twitpic.com/x1" : "plain", c.reply, c.geo, c.fave);
    // The same offsets must hold for read and unread rows, since the marks are measured from the
    // age and move along with it.
    for (bool read : {true, false}) {
      status->setToRead(read);
      MentionCellView view(Rect(0, 0, 768, 120));
      view.setStatus(status);
      auto commands = draw(view);
      const double W = 768;
      const double x = ageX(commands);
      ASSERT_GT(x, 0);
      // `A` is the distance from the age to the right edge. With the age at x = 700 it is 68, and
      // a mark at offset 30 is expected at 768 - (68 + 30) = 670, which is 30 left of the age.
      const double A = W - x;
      const auto unread = imageRects(commands, BundleImages::named("isUnread2.png"));
      if (read) {
        EXPECT_TRUE(unread.empty());
      } else {
        ASSERT_EQ(unread.size(), 1u);
        EXPECT_EQ(unread[0], Rect(W - 17, 0, 17, 17));
      }
      auto expectAt = [&](const char* image, double offset, double y, double w, double h) {
        auto rects = imageRects(commands, BundleImages::named(image));
        if (offset == 0) {
          EXPECT_TRUE(rects.empty()) << image;
          return;
        }
        // This ASSERT leaves only the lambda, so the remaining marks are still checked.
        ASSERT_EQ(rects.size(), 1u) << image;
        EXPECT_EQ(rects[0], Rect(W - (A + offset), y, w, h)) << image;
      };
      expectAt("hasAttachment.png", c.attachmentOffset, 1, 23, 18);
      expectAt("isReply.png", c.replyOffset, 0, 20, 20);
      expectAt("isGeo2.png", c.geoOffset, 0, 20, 20);
      expectAt("isFave3.png", c.faveOffset, 1, 20, 20);
    }
  }
  // The unread mark moves the age 9 points to the left.
  auto status = rowStatus("bob", "plain", false, false, false);
  // One view is drawn twice and only the status's read flag changes between the passes, so the
  // difference in x comes from the unread mark alone.
  MentionCellView view(Rect(0, 0, 768, 120));
  view.setStatus(status);
  status->setToRead(true);
  const double readX = ageX(draw(view));
  status->setToRead(false);
  EXPECT_DOUBLE_EQ(ageX(draw(view)), readX - 9);
}

TEST_F(MentionCellTest, BackgroundsFollowTheLookTheFlagsAndTheHighlight) {
  struct Case {
    int theme;
    const char* author;
    const char* text;
    bool tweetView;
    bool highlighted;
    const char* image;
    int topCap;
  };
  // The rows show which rule wins: the highlight beats everything, the user's own tweet comes
  // next, and a mention counts only in a `TweetCellView`. So "hi @alice" from bob gets the plain
  // background in a `MentionCellView`, and alice mentioning herself gets that of her own tweets.
  const Case cases[] = {
      {0, "bob", "plain", false, false, "cellBackDark2.png", 2},
      {1, "bob", "plain", false, false, "cellBack0.png", 26},
      {0, "alice", "mine", false, false, "cellBackDark.png", 2},
      {1, "alice", "mine", false, false, "cellBack2Mention.png", 26},
      {0, "bob", "hi @alice", true, false, "cellBackDark3.png", 26},
      {1, "bob", "hi @alice", true, false, "cellBack2.png", 26},
      {0, "bob", "hi @alice", false, false, "cellBackDark2.png", 2},
      {0, "alice", "hi @alice", true, false, "cellBackDark.png", 2},
      {0, "bob", "plain", true, true, "cellBackSelected.png", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.theme << " " << c.author << " " << c.text << " " << c.tweetView);
    // The look is set before the view is made and drawn, so the whole pass uses it.
    shell.theme = c.theme;
    auto status = rowStatus(c.author, c.text, false, false, false);
    std::unique_ptr<MentionCellView> view = c.tweetView ? std::make_unique<TweetCellView>(Rect(0, 0, 768, 120))
                                                        : std::make_unique<MentionCellView>(Rect(0, 0, 768, 120));
    view->setStatus(status);
    view->setHighlighted(c.highlighted);
    auto commands = draw(*view);
    ASSERT_FALSE(commands.empty());
    const DrawCommand* background = nullptr;
    // The background is the first image drawn, since anything drawn before it would be covered;
    // later images are marks and don't matter here.
    for (const auto& command : commands)
      if (command.kind == DrawCommand::Kind::DrawImage) {
        background = &command;
        break;
      }
    ASSERT_TRUE(background);
    Image expected = BundleImages::named(c.image);
    // The stretching caps are part of what is compared, so the expected image gets the same ones.
    // A `topCap` of 0 stands for an image used without stretching.
    if (c.topCap) expected = expected.stretchable(0, c.topCap);
    EXPECT_EQ(background->image, expected);
    EXPECT_EQ(background->rect, Rect(0, 0, 768, 120));
    if (c.highlighted) {
      for (const auto& command : commands) {
        // On a highlighted row the tweet's own text must be drawn in the lighter grey.
        if (command.kind == DrawCommand::Kind::DrawText && command.text == status->tweetText().text()) {
          EXPECT_EQ(command.color, platform::graphics::Color::fromWhite(0.8)) << "the twin's secondary grey";
        }
      }
    }
  }
}

TEST_F(MentionCellTest, NameOptionAgeAndRetweetLine) {
  auto status = rowStatus("bob", "plain", false, false, false);
  MentionCellView view(Rect(0, 0, 768, 120));
  view.setStatus(status);
  // Option 1 draws the screen name and 0 the full name. The name is the first text of a pass,
  // hence the checks of `front()`.
  shell.nameOption = 1;
  auto drawn = texts(draw(view));
  EXPECT_EQ(drawn.front(), "bob");
  shell.nameOption = 0;
  EXPECT_EQ(texts(draw(view)).front(), "bob Name");
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "plain"), drawn.end()) << "the row draws tweetText";

  // The clock stands at 07:06:40. A time in the future counts as zero seconds instead of a
  // negative age, exactly 28 days already read "months", and exactly 3600 seconds read "1 h ".
  EXPECT_EQ(MentionCellView::getPostedTime("Sun Mar 13 08:00:00 +0000 2011"), "0 s ");
  EXPECT_EQ(MentionCellView::getPostedTime("Sun Feb 13 07:06:40 +0000 2011"), "months");
  EXPECT_EQ(MentionCellView::getPostedTime("Sun Mar 13 06:06:40 +0000 2011"), "1 h ");
}

TEST_F(MentionCellTest, TheRowSheetSendsItsChoiceToTheOwner) {
  // Kept in a local pointer for the whole test, so the cell has a living delegate whenever a
  // button is tapped.
  auto owner = std::make_shared<RowOwner>();
  auto cell = MentionCell::create(3, "MentionCell");
  cell->setDelegate(owner);
  auto status = rowStatus("bob", "plain", false, false, false);
  cell->setStatus(status);
  EXPECT_EQ(cell->cellView()->status(), status);
  EXPECT_EQ(cell->avatar()->frame(), Rect(15, 15, 72, 72));
  // The sheet's buttons are looked up from this window further down, while the row's own buttons
  // are looked up from the cell.
  auto window = showRowInWindow(cell);
  // Finds the button by its resting image. While the sheet is open the button shows "reply.png"
  // instead, so this succeeds only after the previous sheet has closed and put the image back.
  auto tapReply = [&] { return ControlFinder::byImage(*cell, "reply2.png").tap(); };
  ASSERT_TRUE(tapReply());
  ASSERT_TRUE(cell->actionSheet());
  EXPECT_EQ(cell->actionSheet()->buttonTitles(),
            (std::vector<std::string>{"Reply", "Reply All", "Direct Message", "Quoted Retweet (RT)", "Retweet",
                                      "Email Tweet"}));
  EXPECT_EQ(cell->reply()->imageForState(0), BundleImages::named("reply.png"));
  // A new status closes the sheet with nothing chosen.
  cell->setStatus(status);
  // The sheet object is still there after closing, so its visibility is checked rather than the
  // pointer.
  EXPECT_FALSE(cell->actionSheet()->isVisible());
  EXPECT_TRUE(owner->calls.empty());
  EXPECT_EQ(cell->reply()->imageForState(0), BundleImages::named("reply2.png"));
  for (const char* title : {"Reply", "Reply All", "Direct Message", "Quoted Retweet (RT)", "Retweet", "Email Tweet"}) {
    SCOPED_TRACE(title);
    // Each choice closes the sheet, so it has to be opened again for every title; the tap also
    // proves that the last choice restored the button's image.
    ASSERT_TRUE(tapReply());
    ASSERT_TRUE(ControlFinder::byTitle(*window, title).tap());
  }
  // The log was empty before the loop, so this demands exactly one call for each title, in the
  // order of the taps.
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"reply:77", "replyAll:77", "dm:77", "quote:77", "retweet:77",
                                                     "mail:77"}));
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*cell, "Profile").tap());
  EXPECT_EQ(owner->calls.back(), "profile:bob");
  // Whose profile opens is decided by the shell's user name: once it equals the author, the same
  // button asks for the user's own profile. The "alice" of `ActiveAccount` plays no part in this.
  shell.username = "bob";
  ASSERT_TRUE(ControlFinder::byAccessibilityLabel(*cell, "Profile").tap());
  EXPECT_EQ(owner->calls.back(), "myProfile");
}

}  // namespace
}  // namespace veltrin::testing
