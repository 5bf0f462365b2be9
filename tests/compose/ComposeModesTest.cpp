// The composer's modes: what each initialiser shows when the view loads and appears, and the counter.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/compose/ComposeView.h"
#include "Classes/snippets/SXDelegateController.h"
#include "Classes/store/MyDraft.h"
#include "Classes/views/MyUILabel.h"
#include "FakeComposeApp.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "support/StatusLinkCases.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;

MyDraft draft(int type, std::string to, std::string text, std::uint64_t replyID, int photos = 0, int videos = 0) {
  auto images = std::make_shared<MyDraft::ImageList>();
  for (int i = 0; i < photos; ++i) images->push_back(platform::graphics::Image::create(4, 4));
  auto movies = std::make_shared<MyDraft::URLList>();
  for (int i = 0; i < videos; ++i) movies->push_back(*platform::foundation::URL::parse("file:///tmp/v" + std::to_string(i) + ".mov"));
  return MyDraft(1, type, std::move(to), std::move(text), replyID, images, movies);
}

// Members are constructed in the order declared and destroyed in reverse, so the home and the
// clock outlast the app. GoogleTest builds a new fixture for each test, but the cases looped over
// within one test share the same app and whatever state it has gathered.
class ComposeModesTest : public ::testing::Test {
 protected:
  // The reply-to-all cases depend on this name: @ME and @me are left out of the reply because they
  // match it without regard to case.
  void SetUp() override { app.username = "me"; }
  // Loads and shows the composer as the presenter would.
  void open(const std::shared_ptr<ComposeView>& composer) {
    // The view is asked for first so that it is loaded before the appearance calls, which run in
    // the order a presenter makes them.
    composer->view();
    composer->viewWillAppear(false);
    composer->viewDidAppear(false);
  }
  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
};

// The lengths matter to the expected counters: "RT @author: hello" is 17 units, leaving 123, and
// "@author " is 8, leaving 132.
const ComposeStatus kStatus{"author", "hello", 42};

TEST_F(ComposeModesTest, EachInitialiserShowsItsTitleTextCursorReplyLineAndCounter) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<ComposeView>()> make;
    std::string title;
    std::string text;
    // Only the quote cases set this. They expect 0, the cursor in front of the quoted text, ready
    // for a remark.
    std::optional<std::size_t> cursor;  // checked when set
    std::string replyLine;              // empty: hidden
    // 140 less the text's length and 27 for each attachment. Reply all gives "@author @user1
    // @user1 ", 22 units, so 118; the draft with one photo and one video gives 140 - 54 = 86.
    int left;
  };
  // The cases hold functions rather than finished composers, so that each composer is made inside
  // the loop, after the attachments have been emptied.
  const std::vector<Case> cases = {
      {"delegate", [] { return ComposeView::initWithDelegate({}); }, "New Tweet", "", {}, "", 140},
      {"text", [] { return ComposeView::initWithText("Look at this"); }, "New Tweet", "Look at this", {}, "", 128},
      {"dm by name", [] { return ComposeView::initWithDMandText("name"); }, "Direct Message: @name", "", {}, "", 140},
      {"reply by name", [] { return ComposeView::initWithReplyandText("name"); }, "Reply to: @name", "@name", {}, "", 135},
      {"reply", [] { return ComposeView::initWithReplyStatusSingleUser(kStatus); }, "Reply to: @author", "@author ", {},
       "In reply to @author: hello", 132},
      {"reply search", [] { return ComposeView::initWithReplyStatusSingleUserSearch(kStatus); }, "Reply to: @author",
       "@author ", {}, "In reply to @author: hello", 132},
      {"reply all", [] { return ComposeView::initWithReplyStatus({"author", "@user1 hi @ME and @me and @user1", 7}); },
       "Reply to: @author", "@author @user1 @user1 ", {}, "In reply to @author: @user1 hi @ME and @me and @user1", 118},
      {"quote", [] { return ComposeView::quoteRetweet(kStatus); }, "New Tweet", "RT @author: hello", 0u, "", 123},
      {"quote search", [] { return ComposeView::quoteRetweetSearch(kStatus); }, "New Tweet", "RT @author: hello", 0u, "", 123},
      {"dm to status", [] { return ComposeView::initWithDMStatus(kStatus); }, "Direct Message: @author", "", {}, "", 140},
      {"draft tweet", [] { return ComposeView::initWithDraft(draft(0, "", "saved", 0)); }, "New Tweet", "saved", {}, "", 135},
      {"draft reply", [] { return ComposeView::initWithDraft(draft(1, "bob", "@bob hi", 9)); }, "Reply to: @bob",
       "@bob hi", {}, "", 133},
      {"draft dm", [] { return ComposeView::initWithDraft(draft(2, "bob", "psst", 0)); }, "Direct Message: @bob", "psst",
       {}, "", 136},
      {"draft with attachments", [] { return ComposeView::initWithDraft(draft(0, "", "", 0, 1, 1)); }, "New Tweet", "",
       {}, "", 86},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Attachments are held by the app, not by the composer, so one case's would count against the
    // next. They are emptied before the composer is made, since clearing later could drop those a
    // draft brings with it.
    app.attachedImages().clear();
    app.attachedMovies().clear();
    auto composer = c.make();
    open(composer);
    EXPECT_EQ(composer->titleLabel()->text(), c.title);
    EXPECT_EQ(composer->TweetText()->text(), c.text);
    if (c.cursor) {
      EXPECT_EQ(composer->TweetText()->selectedRange().location, *c.cursor);
    }
    // The reply line and its bubble are shown or hidden together, and an empty expected line
    // stands for both being hidden.
    EXPECT_EQ(composer->inReplyToText()->isHidden(), c.replyLine.empty());
    EXPECT_EQ(composer->ReplyBubble()->isHidden(), c.replyLine.empty());
    if (!c.replyLine.empty()) {
      EXPECT_EQ(composer->inReplyToText()->text(), c.replyLine);
    }
    EXPECT_EQ(composer->cLeft(), c.left);
    EXPECT_EQ(composer->charsLeft()->text(), std::to_string(c.left));
    EXPECT_TRUE(app.composeActive);
  }
}

// Calls the static function directly, with the account name passed in. The author always comes
// first and is repeated if the text names them too. With the account "me", "@Me @mE @other" leaves
// just "@author @other ". Punctuation ends a name, an accented name yields nothing, and an @
// inside a mail address is not a mention.
TEST_F(ComposeModesTest, ReplyToAllKeepsRepeatsAndTheAuthorAndSkipsTheAccountInAnyCase) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"no names", "@author "},
      {"@author said so", "@author @author "},
      {"@Me @mE @other", "@author @other "},
      {"@user_1, @user_1! @\xC3\xA9t\xC3\xA9", "@author @user_1 @user_1 "},
      {"mail a@b.c", "@author "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeView::replyToAllText({"author", c.text, 1}, "me"), c.expected) << c.text;
  }
}

// A reply to all addresses the names the status's rows link, and no one else: never a mail address's host
// nor a name's tail the name rule leaves out.
TEST_F(ComposeModesTest, AReplyToAllNamesExactlyTheNamesTheRowsLink) {
  // The expected text is built from the link cases shared with other tests, taking name links in
  // order and passing over the other kinds. A case that linked @me would not fit here, because the
  // reply drops the account's own name while this loop would keep it.
  for (const StatusLinkCase& c : statusLinkCases()) {
    SCOPED_TRACE(c.name);
    std::string expected = "@author ";
    for (const StatusLink& link : c.links)
      if (link.kind == StatusLink::Kind::Name) expected += "@" + link.target + " ";
    auto composer = ComposeView::initWithReplyStatus({"author", c.text, 7});
    open(composer);
    EXPECT_EQ(composer->TweetText()->text(), expected);
  }
}

// Length is neither bytes nor visible characters: the emoji is four UTF-8 bytes but costs 2, the
// accented e is one visible letter but also costs 2, and four Hebrew letters in eight bytes cost
// 4. Photos and videos cost the same, so three photos leave 140 - 81 = 59. Text over the limit
// goes below zero, as 141 letters give -1, instead of stopping at 0.
TEST_F(ComposeModesTest, CounterCountsUtf16UnitsAnd27PerAttachment) {
  struct Case {
    std::string text;
    std::size_t photos, videos;
    int left;
  } cases[] = {
      {"", 1, 1, 86},
      {std::string(141, 'a'), 0, 0, -1},
      {"\xF0\x9F\x98\x80", 0, 0, 138},          // one emoji: two UTF-16 units
      {"e\xCC\x81", 0, 0, 138},                 // e and a combining accent
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 0, 0, 136},  // right-to-left letters
      {"", 3, 0, 59},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeView::charactersLeft(c.text, c.photos, c.videos), c.left) << c.text;
}

TEST_F(ComposeModesTest, TypingRecountsAndAttachmentsShowTheirCount) {
  auto composer = ComposeView::initWithDelegate({});
  open(composer);
  EXPECT_TRUE(composer->attachmentsButton()->isHidden());
  EXPECT_TRUE(composer->numberOfAttachments()->isHidden());
  // Inserting text is enough to refresh the counter label; no update is called by hand.
  composer->TweetText()->insertText("abc");
  EXPECT_EQ(composer->charsLeft()->text(), "137");
  app.attachedImages().push_back(platform::graphics::Image::create(4, 4));
  app.attachedImages().push_back(platform::graphics::Image::create(4, 4));
  // The images were pushed straight into the app's list, so the composer is told to read it again.
  // The typed text still counts: 140 - 3 - 54 = 83.
  composer->updateAttachments();
  EXPECT_FALSE(composer->attachmentsButton()->isHidden());
  EXPECT_EQ(composer->numberOfAttachments()->text(), "2");
  EXPECT_EQ(composer->cLeft(), 137 - 54);
}

// The backup is set once and read by two composers in turn, so showing it must not use it up. Text
// given to the initialiser wins over the backup.
TEST_F(ComposeModesTest, BackedUpTextReturnsInThePlainAndDirectMessageModes) {
  app.backUp = "half written";
  auto plain = ComposeView::initWithDelegate({});
  open(plain);
  EXPECT_EQ(plain->TweetText()->text(), "half written");
  auto dm = ComposeView::initWithDMandText("name");
  open(dm);
  EXPECT_EQ(dm->TweetText()->text(), "half written");
  auto text = ComposeView::initWithText("given");
  open(text);
  EXPECT_EQ(text->TweetText()->text(), "given");
}

TEST_F(ComposeModesTest, DirectMessagesCannotTakeAPlaceAndRotationFollowsTheSetting) {
  auto dm = ComposeView::initWithDMStatus(kStatus);
  open(dm);
  EXPECT_FALSE(dm->locationButton()->isEnabled());
  auto tweet = ComposeView::initWithDelegate({});
  open(tweet);
  EXPECT_TRUE(tweet->locationButton()->isEnabled());
  for (int orientation : {1, 2, 3, 4}) EXPECT_TRUE(tweet->shouldAutorotateToInterfaceOrientation(orientation));
  // Changed while the composer is already open: the same object must now refuse orientations 2 to
  // 4, so the setting has to be read at each call and not kept from when the view loaded.
  app.rotate = 1;
  EXPECT_TRUE(tweet->shouldAutorotateToInterfaceOrientation(1));
  for (int orientation : {2, 3, 4}) EXPECT_FALSE(tweet->shouldAutorotateToInterfaceOrientation(orientation));
}

TEST_F(ComposeModesTest, SnippetSettingPutsTheExpanderInFrontOfTheTextView) {
  // Set before the composer is made and opened; the second half switches it off and checks a new
  // composer, not this one.
  app.snippets = 1;
  auto composer = ComposeView::initWithDelegate({});
  open(composer);
  // An assertion that ends the test, because the next check goes through this pointer.
  ASSERT_NE(composer->snippetExpander(), nullptr);
  // The cast turns the expander's pointer into the delegate base type that the text view holds, so
  // both sides of the comparison are the same kind of pointer.
  EXPECT_EQ(composer->TweetText()->delegate(),
            static_cast<platform::ui::TextViewDelegate*>(composer->snippetExpander().get()));
  app.snippets = 0;
  auto plain = ComposeView::initWithDelegate({});
  open(plain);
  EXPECT_EQ(plain->snippetExpander(), nullptr);
}

}  // namespace
}  // namespace veltrin::testing
