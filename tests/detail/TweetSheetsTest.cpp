// The tweet detail screen's sheets and page links: the reply rule, the retweet and direct-message sheets,
// mail, translation, the read-later link sheet by stored logins, photo links, long texts, and the
// routing of the page's own links.
#include <gtest/gtest.h>

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/detail/RepliesViewControllerMini.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "Classes/services/WebViewController.h"
#include "Classes/links/LinkOpener.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/links/PaneLinkRouter.h"
#include "DetailTestShell.h"
#include "platform/foundation/RunLoop.h"
#include "ParsedPage.h"
#include "SampleStatus.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/TestResponder.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "support/ResetDefaults.h"
#include "support/controls/ControlFinder.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "platform/ui/TestDriver.h"

namespace veltrin {
namespace {

using platform::foundation::UserDefaults;
using platform::foundation::Value;
using platform::net::TestResponder;
using testing::ParsedPage;
using ComposeMode = DetailAppServices::ComposeMode;

constexpr double kCreated = 1219842525;  // "Wed Aug 27 13:08:45 +0000 2008"

// Builds the sample status the tests open. Without geo or replyTo the status is a plain one; the
// tests that need map or in-reply links in the page pass true and "76".
Value statusValue(const std::string& author, const std::string& text, bool geo = false, const std::string& replyTo = "") {
  return testing::sampleStatus(author, text, geo, replyTo);
}

// Fixture for the detail screen's tests. open() puts a screen on a navigation stack in a key
// window, the tap helpers act on that window, and the outcome is read back from shell_, which
// records the composers, screens, notices and presented controllers the screen asked for.
class TweetSheetsTest : public ::testing::Test {
 protected:
  // The standard defaults and the list of visible alerts are shared by the whole process, so both
  // are emptied before a test as well as after it. The name "me" is the one the reply rule
  // measures the names in a text against.
  void SetUp() override {
    veltrin::testing::resetStandardUserDefaults();
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    shell_.username = "me";
  }
  // The window is told it is going while its controllers still exist, and only if the test opened
  // one. After that the canned replies, leftover alerts and changed defaults are cleared, so that
  // nothing reaches the next test.
  void TearDown() override {
    if (window_) platform::ui::ViewController::windowWillGoAway(*window_);
    TestResponder::removeAll();
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    veltrin::testing::resetStandardUserDefaults();
  }
  // Makes the screen the way the app meets it: record, controller, push, window, root, view,
  // appearance. A test may call it repeatedly; each call replaces navigation_ and window_, while
  // shell_ keeps its records, which is why looping tests clear the lists they count.
  std::shared_ptr<TweetViewController> open(const Value& status, bool dm = false) {
    auto record = std::make_shared<MyStatusMini>(status);
    auto screen = dm ? TweetViewController::initWithDM(record) : TweetViewController::initWithStatus(record);
    // A plain controller lies at the bottom, so the detail screen is a pushed one and whatever it
    // opens lands above it on the same stack.
    navigation_ = std::make_shared<platform::ui::NavigationController>(std::make_shared<platform::ui::ViewController>());
    navigation_->pushViewController(screen, false);
    // On a second call in one test the earlier window is still there; it has to be told before the
    // assignment below lets go of it.
    if (window_) platform::ui::ViewController::windowWillGoAway(*window_);
    window_ = std::make_shared<platform::ui::Window>();
    window_->makeKeyAndVisible();
    platform::ui::ViewController::setRootViewController(*window_, navigation_);
    // Asking for the view makes it exist before viewWillAppear is called by hand.
    screen->view();
    screen->viewWillAppear(false);
    return screen;
  }
  // Taps what a person taps on the screen on top: a toolbar item or a sheet's button, found by what it shows.
  using Query = testing::ControlFinder::Query;
  // Searches the window of the latest open(), so a screen must have been opened first, and after a
  // second open() the taps go to the newer screen.
  bool tap(const Query& control) { return testing::ControlFinder::find(*window_, control).tap(); }
  bool tapSheetButton(const std::string& title) { return tap(Query::title(title)); }
  static Query reply() { return Query::accessibilityLabel("Reply"); }
  static Query retweet() { return Query::image("retweeted22.png"); }
  static Query translate() { return Query::image("translatemini.png"); }
  static Query mail() { return Query::image("emailmini.png"); }
  static Query messageActions() { return Query::accessibilityLabel("Action"); }
  // The star shows filled or empty as the status is a favourite or not.
  Query star() {
    // The query is picked from what the window shows at this moment: with no 28-star.png found it
    // falls back to 28-star2.png. It must be asked for again after a tap that may have changed the
    // star.
    return testing::ControlFinder::all(*window_, Query::image("28-star.png")).empty() ? Query::image("28-star2.png")
                                                                                     : Query::image("28-star.png");
  }
  // Gives an empty list when no sheet is up, so a comparison fails with a readable difference
  // instead of going through a null sheet.
  static std::vector<std::string> buttons(TweetViewController& screen) {
    return screen.actionSheet() ? screen.actionSheet()->buttonTitles() : std::vector<std::string>{};
  }
  // Returns the web view's answer: true lets the load go on, false means the screen kept the page
  // and dealt with the link itself. A link that does not parse is recorded as a failure and
  // answered with true, so a caller expecting false fails too.
  bool follow(TweetViewController& screen, const std::string& link) {
    auto url = platform::foundation::URL::parse(link);
    EXPECT_TRUE(url) << link;
    if (!url) return true;
    // As the engine asks about a link a person clicked in the page.
    return screen.webView()->engineShouldStartLoad(platform::net::URLRequest(*url), platform::ui::WebView::LinkClicked,
                                                   true);
  }
  // Writes both keys on each call, so a login set for an earlier case in a loop does not linger
  // into the next.
  void setLogins(bool instaPaper, bool readItLater) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(instaPaper ? "ann" : "", "InstaPaperLogin");
    defaults.setObject(readItLater ? "ann" : "", "ReadItLaterLogin");
  }

  // Members are destroyed in reverse order of declaration: the window and navigation stack go
  // first, then the shell and the clock, and the temporary home last. Keep this order, since the
  // screens work with the shell and the clock while they live.
  testing::TempHome home_;
  // Starts 100 seconds after kCreated, at 1219842625. Tests move it with advance() or runUntil(),
  // so delays such as the translation timer are passed without waiting for them.
  testing::VirtualClock clock_{kCreated + 100};
  testing::DetailTestShell shell_;
  std::shared_ptr<platform::ui::NavigationController> navigation_;
  std::shared_ptr<platform::ui::Window> window_;
};

// Reply asks which kind is meant only when the text names somebody other than the user; otherwise
// the composer opens directly. Names are compared by exact spelling: "@me only me" holds just the
// user's own name and gives no sheet, while "@Me" counts as another person. The author's own name
// in the text counts as well, as "@bob hello" by bob shows.
TEST_F(TweetSheetsTest, TheReplyRule) {
  struct Case {
    const char* text;
    bool sheet;
  } cases[] = {
      {"no names here", false},
      {"@me only me", false},
      {"@Me another spelling is someone else", true},
      {"@bob hello", true},
      {"@me and @bob", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The count checks below are per case, so composers recorded for the previous case must go.
    shell_.composed.clear();
    auto screen = open(statusValue("bob", c.text));
    ASSERT_TRUE(tap(reply()));
    if (!c.sheet) {
      ASSERT_EQ(shell_.composed.size(), 1u) << "the composer at once";
      EXPECT_EQ(shell_.composed[0].mode, ComposeMode::ReplySingle);
      EXPECT_FALSE(screen->actionSheet());
      continue;
    }
    EXPECT_TRUE(shell_.composed.empty());
    EXPECT_EQ(buttons(*screen), (std::vector<std::string>{"Reply All", "Reply", "Cancel"}));
    EXPECT_EQ(screen->actionSheet()->cancelButtonIndex(), 2);
    EXPECT_EQ(screen->actionSheet()->anchorItem(), screen->toolbar()->items()[TweetViewController::kReplyItem].get());
    // Each button closes the sheet, so Reply is tapped anew before each of the three choices.
    // Three rounds leave two composers, ReplyAll and then ReplySingle, because Cancel adds none.
    ASSERT_TRUE(tapSheetButton("Reply All"));
    ASSERT_TRUE(tap(reply()));
    ASSERT_TRUE(tapSheetButton("Reply"));
    ASSERT_TRUE(tap(reply()));
    ASSERT_TRUE(tapSheetButton("Cancel"));
    ASSERT_EQ(shell_.composed.size(), 2u);
    EXPECT_EQ(shell_.composed[0].mode, ComposeMode::ReplyAll);
    EXPECT_EQ(shell_.composed[1].mode, ComposeMode::ReplySingle);
    EXPECT_EQ(shell_.composed[1].status, screen->status());
  }
  // The composer comes up as a page sheet.
  ASSERT_FALSE(shell_.presented.empty());
  // The presented list is not cleared in this test, so its last entry belongs to the last case in
  // the table, "@me and @bob".
  EXPECT_EQ(shell_.presented.back()->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
}

TEST_F(TweetSheetsTest, RotationFollowsTheSettingAndClosesTheSheet) {
  auto screen = open(statusValue("bob", "hello"));
  struct Case {
    // Setting 0 allows all four orientations; setting 1 allows orientation 1 alone, so even the
    // upside-down portrait, 2, is refused.
    int rotateMode;
    std::vector<bool> allowed;  // orientations 1 to 4
  } cases[] = {{0, {true, true, true, true}}, {1, {true, false, false, false}}};
  for (const Case& c : cases) {
    shell_.rotateModeSetting = c.rotateMode;
    // Orientations count from 1 and the vector from 0, hence the minus one: orientation 3 is
    // checked against allowed[2].
    for (int orientation = 1; orientation <= 4; ++orientation)
      EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(orientation), c.allowed[orientation - 1])
          << "rotateMode " << c.rotateMode << ", orientation " << orientation;
  }

  // The turns are announced directly, without asking whether they are allowed, so all four are
  // seen although the setting is still 1 from the last case.
  for (int orientation = 1; orientation <= 4; ++orientation)
    screen->willAnimateRotationToInterfaceOrientation(orientation, 0.3);
  // The screen passes on a kind rather than the raw orientation: portrait 1 and 2 are recorded as
  // 0, landscape 3 and 4 as 1. This is checked before the turn further down, which is a call of
  // the same method.
  EXPECT_EQ(shell_.recordedOrientations, (std::vector<int>{0, 0, 1, 1}));

  // A turn closes the open sheet as a cancel: nothing it offered happens.
  ASSERT_TRUE(tap(retweet()));
  // Holding the sheet here keeps it alive after the screen lets go of it, so its visibility can
  // still be read after the turn.
  auto sheet = screen->actionSheet();
  ASSERT_TRUE(sheet && sheet->isVisible());
  screen->willAnimateRotationToInterfaceOrientation(3, 0.3);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_TRUE(shell_.composed.empty());
  EXPECT_TRUE(shell_.presented.empty());
}

TEST_F(TweetSheetsTest, AMemoryWarningDropsOnlyTheImagesNothingElseHolds) {
  using platform::graphics::Image;
  auto screen = open(statusValue("bob", "hello"));
  // This local pointer is the second owner of the image; the two images below belong to the
  // shell's map alone. Ownership is what decides what a memory warning may drop: three entries go
  // in and only the shared one is left.
  auto held = std::make_shared<const Image>(Image::create(8, 8));
  shell_.images["http://img.example/held.png"] = held;
  shell_.images["http://img.example/cached1.png"] = std::make_shared<const Image>(Image::create(8, 8));
  shell_.images["http://img.example/cached2.png"] = std::make_shared<const Image>(Image::create(8, 8));

  platform::ui::TestDriver::memoryWarning();

  ASSERT_EQ(shell_.images.size(), 1u);
  EXPECT_EQ(shell_.images.begin()->first, "http://img.example/held.png");
  // The surviving entry must be the very same object, not an equal image made again.
  EXPECT_EQ(shell_.images.begin()->second, held);
  // Whether or not the warning took the view, the next appearance shows the tweet and its toolbar.
  screen->view();
  // Appearance has to fill the view again from the status if it was taken, so the author's label
  // and all 13 toolbar items are looked for afterwards.
  screen->viewWillAppear(false);
  EXPECT_EQ(screen->view()->viewWithTagAs<platform::ui::Label>(TweetViewController::kScreenNameTag)->text(), "@bob");
  EXPECT_EQ(screen->toolbar()->items().size(), 13u);
}

TEST_F(TweetSheetsTest, RetweetAndMessageSheets) {
  auto screen = open(statusValue("bob", "hello"));
  ASSERT_TRUE(tap(retweet()));
  EXPECT_EQ(buttons(*screen), (std::vector<std::string>{"Retweet", "Quoted Retweet (RT)", "Cancel"}));
  EXPECT_EQ(screen->actionSheet()->anchorItem(), screen->toolbar()->items()[TweetViewController::kRetweetItem].get());
  ASSERT_TRUE(tapSheetButton("Quoted Retweet (RT)"));
  ASSERT_EQ(shell_.composed.size(), 1u);
  EXPECT_EQ(shell_.composed[0].mode, ComposeMode::QuoteRetweet);

  // A new sheet closes the one still on screen.
  ASSERT_TRUE(tap(retweet()));
  // The pointer keeps the retweet sheet alive after the tap on Reply, so that it can be asked
  // whether it is still visible.
  auto first = screen->actionSheet();
  ASSERT_TRUE(tap(reply()));
  EXPECT_FALSE(first->isVisible());

  // The actions of a direct message the user sent: message, mail and translation.
  shell_.composed.clear();
  // Opened as a direct message, the screen offers one action item, the last in its toolbar, in
  // place of separate reply, mail and translation items. The author here is the user, so the first
  // button reads "DM @me".
  auto message = open(statusValue("me", "a message"), true);
  ASSERT_TRUE(tap(messageActions()));
  EXPECT_EQ(buttons(*message), (std::vector<std::string>{"DM @me", "Email Tweet", "Translate", "Cancel"}));
  EXPECT_EQ(message->actionSheet()->anchorItem(), message->toolbar()->items().back().get());
  ASSERT_TRUE(tapSheetButton("DM @me"));
  ASSERT_EQ(shell_.composed.size(), 1u);
  EXPECT_EQ(shell_.composed[0].mode, ComposeMode::DirectMessage);
  ASSERT_TRUE(tap(messageActions()));
  ASSERT_TRUE(tapSheetButton("Email Tweet"));
  auto mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(message->modalViewController());
  ASSERT_TRUE(mail) << "the mail of the message";
  // The characters around the names are Unicode's first strong isolate and pop directional
  // isolate. They keep a name written right to left from reordering the words, the bracket and the
  // @ around it.
  EXPECT_EQ(mail->subject(), "Tweet via \u2068Name of me\u2069 (@\u2068me\u2069)");
  // The mail sheet reports its result through finish(), and the screen takes it down on a sent
  // mail without needing more.
  mail->finish(platform::ui::MailComposeViewController::Sent);
  EXPECT_FALSE(message->modalViewController());
  // The answer is set before the tap because the shell is asked as soon as the timer fires.
  // Advancing by exactly kTranslationDelay is enough for that.
  shell_.translationAnswer = "un mensaje";
  ASSERT_TRUE(tap(messageActions()));
  ASSERT_TRUE(tapSheetButton("Translate"));
  clock_.advance(TweetViewController::kTranslationDelay);
  ASSERT_EQ(shell_.translations.size(), 1u);
  EXPECT_EQ(shell_.translations[0].first, "a message");
}

// The order is notice, short wait, request, then the notice goes down and either an alert shows
// the text or an error notice takes its place for a moment.
TEST_F(TweetSheetsTest, TranslationShowsAnAlertOrTheError) {
  // The first entry of AppleLanguages is the target language, so with {"de", "en"} the request
  // must ask for "de".
  UserDefaults::standardUserDefaults().setObject(Value(platform::foundation::Array{Value("de"), Value("en")}),
                                                 "AppleLanguages");
  auto screen = open(statusValue("bob", "good morning"));
  shell_.translationAnswer = "guten Morgen";
  ASSERT_TRUE(tap(translate()));
  EXPECT_EQ(shell_.notices.back(), TweetViewController::kTranslatingNotice);
  EXPECT_TRUE(shell_.translations.empty()) << "the request waits for its short timer";
  clock_.advance(TweetViewController::kTranslationDelay);
  ASSERT_EQ(shell_.translations.size(), 1u);
  EXPECT_EQ(shell_.translations[0], (std::pair<std::string, std::string>{"good morning", "de"}));
  EXPECT_FALSE(shell_.noticeUp);
  auto alerts = platform::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "Translation");
  EXPECT_EQ(alerts[0]->message(), "guten Morgen");
  EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"OK"});
  // The alert is closed so that the empty list checked after the failing translation proves that
  // the failure raised no alert of its own.
  alerts[0]->tapButton(0);

  // Without an answer the shell plays a failed translation. The error replaces the "translating"
  // notice and stays up until a second has passed.
  shell_.translationAnswer.reset();
  ASSERT_TRUE(tap(translate()));
  clock_.advance(TweetViewController::kTranslationDelay);
  EXPECT_EQ(shell_.notices.back(), TweetViewController::kTranslationError);
  EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
  clock_.advance(1.0);
  EXPECT_FALSE(shell_.noticeUp);
}

TEST_F(TweetSheetsTest, TheTweetMailAndAPhotoMail) {
  // Quote and angle brackets are in the name and the text on purpose. The subject is plain text
  // and keeps the quote as it is, while the HTML body must carry &quot;, &lt; and &gt;, or a tweet
  // could put its own markup into the mail.
  auto screen = open(statusValue("b\"ob", "hi <there> @ann"));
  ASSERT_TRUE(tap(mail()));
  auto mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(screen->modalViewController());
  ASSERT_TRUE(mail);
  EXPECT_TRUE(mail->isBodyHTML());
  const std::string& body = mail->messageBody();
  EXPECT_EQ(mail->subject(), "Tweet via \u2068Name of b\"ob\u2069 (@\u2068b\"ob\u2069)");
  EXPECT_NE(body.find("hi &lt;there&gt;"), std::string::npos) << body;
  EXPECT_EQ(body.find("<there>"), std::string::npos);
  EXPECT_NE(body.find("@b&quot;ob"), std::string::npos) << "the name is text, not markup";
  EXPECT_NE(body.find("Sent via"), std::string::npos);
  // A failed mail still closes its sheet; the error is then told as a notice, which goes away
  // after one second.
  mail->finish(platform::ui::MailComposeViewController::Failed);
  EXPECT_EQ(shell_.notices.back(), TweetViewController::kMailError);
  EXPECT_FALSE(screen->modalViewController());
  clock_.advance(1.0);
  EXPECT_FALSE(shell_.noticeUp);

  auto photo = platform::graphics::Image::create(8, 8);
  // A photo mail has its own subject and carries the picture as a single JPEG attachment.
  screen->emailPhoto(photo);
  mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(screen->modalViewController());
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->subject(), "Photo via Veltrin");
  ASSERT_EQ(mail->attachments().size(), 1u);
  EXPECT_EQ(mail->attachments()[0].mimeType, "image/jpeg");
  EXPECT_EQ(mail->attachments()[0].fileName, "TwitterPhoto.jpeg");
  mail->finish(platform::ui::MailComposeViewController::Cancelled);
  // A missing photo is accepted: the mail still opens, only with no attachment.
  screen->mailPhoto(nullptr);
  mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(screen->modalViewController());
  ASSERT_TRUE(mail);
  EXPECT_TRUE(mail->attachments().empty());
}

// Both mails end with the product's link as the setting names it (escaped for its attribute); a photo's
// body is a line break, then a paragraph with "Sent via" and the link.
TEST_F(TweetSheetsTest, TheMailsNameTheConfiguredProductSite) {
  // The & in the address makes the escaping count: the parsed href has to come back as exactly
  // this string, with both query parameters whole.
  const std::string site = "https://product.test/?from=mail&kind=hd";
  UserDefaults::standardUserDefaults().setObject(platform::foundation::Value(site), "ProductWebAddress");
  auto screen = open(statusValue("bob", "hello"));

  screen->emailPhoto(platform::graphics::Image::create(8, 8));
  auto mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(screen->modalViewController());
  ASSERT_TRUE(mail);
  ParsedPage photo(mail->messageBody());
  // The body has exactly two child elements, the line break and the paragraph. The paragraph's
  // text includes that of the link inside it, so it reads "Sent via Veltrin", while the link alone
  // reads "Veltrin".
  EXPECT_EQ(photo.all("/html/body/*").size(), 2u) << mail->messageBody();
  EXPECT_EQ(photo.all("/html/body/*[1]/self::br").size(), 1u) << mail->messageBody();
  EXPECT_EQ(photo.all("/html/body/*[2]/self::p"), std::vector<std::string>{"Sent via Veltrin"});
  EXPECT_EQ(photo.all("/html/body/p/a/@href"), std::vector<std::string>{site});
  EXPECT_EQ(photo.all("/html/body/p/a"), std::vector<std::string>{"Veltrin"});
  mail->finish(platform::ui::MailComposeViewController::Cancelled);

  // The local variable mail hides the fixture's mail() query, so the class name is needed here.
  ASSERT_TRUE(tap(TweetSheetsTest::mail()));
  mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(screen->modalViewController());
  ASSERT_TRUE(mail);
  ParsedPage tweet(mail->messageBody());
  // In a tweet's mail the link is looked for as a direct child of the body, not inside a
  // paragraph, and picked by its text because the tweet may bring links of its own.
  EXPECT_EQ(tweet.all("/html/body/a[.='Veltrin']/@href"), std::vector<std::string>{site}) << mail->messageBody();
}

TEST_F(TweetSheetsTest, PageLinksAreRoutedAndOtherSchemesRefused) {
  auto screen = open(statusValue("bob", "hello", true, "76"));
  struct Case {
    const char* link;
    const char* opened;  // what the shell was asked for, or "" for nothing
    // Left out in most rows, so it stays empty: nothing is told. Only the javascript, file and
    // data links expect an alert, and its text names the refused scheme.
    std::string told = {};  // the alert that says nothing opens
  } cases[] = {
      {"profile://ann", "profile ann"},
      {"hash://#tag", "search #tag"},
      {"hash://%20%23tag", "search #tag"},
      {"mapimage://1.5,-2.25", "map 1.5,-2.25"},
      {"javascript:alert('profile://x')", "", LinkOpener::notOpenedMessage("javascript")},
      {"file:///etc/passwd", "", LinkOpener::notOpenedMessage("file")},
      {"data:text/html,x", "", LinkOpener::notOpenedMessage("data")},
      {"http://example.com/?profile://x", ""},
      {"mailto:someone@example.com", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    shell_.openedScreens.clear();
    EXPECT_FALSE(follow(*screen, c.link));
    std::string told;
    // This turn must come before the alerts are read, or a refused link would look silent. Reading
    // them also dismisses them, so the next row starts with none.
    platform::foundation::RunLoop::main().runOnce();  // an alert comes up on the next turn
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) {
      told += alert->message();
      alert->dismissWithClickedButtonIndex(0, false);
    }
    EXPECT_EQ(told, c.told);
    if (*c.opened) {
      ASSERT_EQ(shell_.openedScreens, std::vector<std::string>{c.opened});
      EXPECT_EQ(navigation_->topViewController()->title(), c.opened) << "pushed on the screen's stack";
      // Takes the opened screen off again, so the detail screen is on top when the next link is
      // followed.
      navigation_->popViewControllerAnimated(false);
    } else {
      EXPECT_TRUE(shell_.openedScreens.empty());
      EXPECT_EQ(navigation_->topViewController(), screen);
    }
  }
  // The in-reply link does nothing while a request of the screen is in flight.
  ASSERT_TRUE(tap(star()));
  // Makes sure the tap really left a request running; otherwise the unchanged stack below would
  // prove nothing about the busy rule.
  ASSERT_TRUE(screen->isBusy());
  EXPECT_FALSE(follow(*screen, "inreply://"));
  EXPECT_EQ(navigation_->topViewController(), screen);
}

// The page's profile, tag and map links are read as the status panes read them: a scheme in any letter case,
// and a name, tag or place that is not well formed opens nothing and says nothing. Followed as the page's
// own clicks are, through the web view.
TEST_F(TweetSheetsTest, PageLinksAreReadAsThePanesReadThem) {
  auto screen = open(statusValue("bob", "hello", true, "76"));
  platform::ui::WebView& web = *screen->webView();
  // Remembered so that each link can be shown to leave the web view's request as it was; empty if
  // the page was loaded without one.
  const std::string page = web.request() ? web.request()->url().absoluteString() : "";
  struct Case {
    const char* link;
    const char* opened;  // what the shell was asked for, or "" for nothing
  } cases[] = {
      {"profile://ann", "profile ann"},
      {"PROFILE://Ann", "profile Ann"},
      {"profile://", ""},
      {"profile://a/b", ""},
      {"profile://../x", ""},
      {"profile://a'b", ""},
      {"profile://%20ann", ""},
      {"hash://%23tag", "search #tag"},
      {"Hash://%20%23tag", "search #tag"},
      {"hash://", ""},
      {"hash://%20%23", ""},
      {"mapimage://1.5,-2.25", "map 1.5,-2.25"},
      {"MAPIMAGE://1.5,-2.25", "map 1.5,-2.25"},
      {"mapimage://", ""},
      {"mapimage://north,south", ""},
      {"mapimage://1.5", ""},
      {"mapimage://91,1", ""},
      {"mapimage://1e999,1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    auto url = platform::foundation::URL::parse(c.link);
    ASSERT_TRUE(url);
    // The same link is put to the panes' router, and its refusal must match a row that opens
    // nothing. This ties the two readers together: a change to one that is not made to the other
    // fails here.
    const bool paneRefuses = PaneLinkRouter::route(url->absoluteString(), false, {}).kind == PaneLink::Kind::Refused;
    EXPECT_EQ(paneRefuses, !*c.opened) << "the pane reads it otherwise";
    shell_.openedScreens.clear();
    // Goes through the web view's own navigation instead of asking the screen directly as follow()
    // does, so the effect on the loaded page can be checked as well.
    platform::ui::ControllerTestDriver::navigate(web, *url);
    platform::foundation::RunLoop::main().runOnce();  // an alert would come up on the next turn
    EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(web.request() ? web.request()->url().absoluteString() : "", page) << "the page stays";
    EXPECT_EQ(shell_.openedScreens, *c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    auto top = navigation_->topViewController();
    // With nothing pushed the screen itself is on top and counts as "", which matches the rows
    // that open nothing.
    EXPECT_EQ(top == screen ? "" : top->title(), c.opened) << "pushed on the screen's stack";
    if (top != screen) navigation_->popViewControllerAnimated(false);
  }
}

TEST_F(TweetSheetsTest, PhotoLinksOpenTheViewer) {
  auto screen = open(statusValue("bob", "hello"));
  struct Case {
    std::string link;
    bool viewer;
  } cases[] = {
      {"http://twitpic.com/", false},
      {"http://twitpic.com/abc", true},
      {"https://twitpic.com/abc", false},
      {"http://yfrog.com/abc", true},
      {"http://img.ly/abc", true},
      {PhotoHosts::configuredPrefix(PhotoHosts::TwitPic) + "abc", true},
      {"http://example.com/twitpic.com/abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_FALSE(follow(*screen, c.link));
    auto viewer = std::dynamic_pointer_cast<ImagePreviewViewController>(navigation_->topViewController());
    EXPECT_EQ(bool(viewer), c.viewer);
    if (viewer) {
      EXPECT_EQ(viewer->delegate(), screen.get()) << "its Email Image comes back here";
      navigation_->popViewControllerAnimated(false);
    } else {
      // Presented controllers pile up over the rows, so the last one is taken, and its address is
      // compared to show that it belongs to this link.
      auto browser = std::dynamic_pointer_cast<WebViewController>(shell_.presented.back());
      ASSERT_TRUE(browser) << "an ordinary link goes to the browser";
      EXPECT_EQ(browser->url(), c.link);
    }
  }
}

TEST_F(TweetSheetsTest, TheLinkSheetByStoredLogins) {
  // The sheet offers one button for each service with a stored login, between View Now and Cancel.
  // With no login there is nothing to choose, and menu setting 1 turns the sheet off even when
  // both logins are stored; in both cases the browser opens at once.
  struct Case {
    bool instaPaper, readItLater;
    int menu;
    std::vector<std::string> buttons;  // empty: the browser at once
  } cases[] = {
      {false, false, 0, {}},
      {true, true, 1, {}},
      {false, true, 0, {"View Now", "Read It Later", "Cancel"}},
      {true, false, 0, {"View Now", "Instapaper", "Cancel"}},
      {true, true, 0, {"View Now", "Instapaper", "Read It Later", "Cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.instaPaper << c.readItLater << c.menu);
    setLogins(c.instaPaper, c.readItLater);
    shell_.readLaterMenuSetting = c.menu;
    shell_.presented.clear();
    auto screen = open(statusValue("bob", "hello"));
    EXPECT_FALSE(follow(*screen, "http://example.com/story"));
    if (c.buttons.empty()) {
      ASSERT_EQ(shell_.presented.size(), 1u);
      EXPECT_TRUE(std::dynamic_pointer_cast<WebViewController>(shell_.presented[0]));
      EXPECT_FALSE(screen->actionSheet());
      continue;
    }
    EXPECT_EQ(buttons(*screen), c.buttons);
    // Cancel comes last, so its index is one less than the count: 2 with one service, 3 with both.
    EXPECT_EQ(screen->actionSheet()->cancelButtonIndex(), static_cast<int>(c.buttons.size()) - 1);
    // The screen keeps the link while the sheet is up, since the button tapped later carries only
    // its title; View Now opens the browser from it.
    EXPECT_EQ(screen->currentURL(), "http://example.com/story");
    ASSERT_TRUE(tapSheetButton("View Now"));
    ASSERT_EQ(shell_.presented.size(), 1u);
    auto browser = std::dynamic_pointer_cast<WebViewController>(shell_.presented[0]);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->url(), "http://example.com/story");
  }
}

// Saving is played without the network: the starter only records what it was asked for, and the
// test then answers through the delegate as the service's client would.
TEST_F(TweetSheetsTest, ReadLaterSavesAndTheirAnswers) {
  struct Started {
    ReadLaterSaving::Service service;
    std::weak_ptr<ReadLaterClientDelegate> delegate;
    std::string url, title;
  };
  std::vector<Started> started;
  // The recorder refers to the local list, so it is taken out again at the end of the test; a
  // later save would otherwise write to a list that is gone.
  ReadLaterSaving::setStarter([&](ReadLaterSaving::Service service, std::weak_ptr<ReadLaterClientDelegate> delegate,
                                  const std::string& url, const std::string& title) {
    started.push_back({service, delegate, url, title});
    return ReadLaterSave{std::make_shared<int>(0), [] {}};
  });
  struct Case {
    bool instaPaper;
    const char* button;
    ReadLaterSaving::Service service;
    // The wording depends on the other login too. Read It Later says "Saving to ReadItLater" when
    // it is the only service, but "Saving..." when Instapaper is stored as well.
    const char* notice;
  } cases[] = {
      {false, "Read It Later", ReadLaterSaving::ReadItLater, "Saving to ReadItLater"},
      {true, "Instapaper", ReadLaterSaving::InstaPaper, "Saving to InstaPaper"},
      {true, "Read It Later", ReadLaterSaving::ReadItLater, "Saving..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    started.clear();
    setLogins(c.instaPaper, true);
    auto screen = open(statusValue("bob", "worth reading"));
    follow(*screen, "http://example.com/story");
    ASSERT_TRUE(tapSheetButton(c.button));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].service, c.service);
    EXPECT_EQ(started[0].url, "http://example.com/story");
    if (c.service == ReadLaterSaving::ReadItLater) {
      // The tweet's text goes along as the title; this is checked for Read It Later only.
      EXPECT_EQ(started[0].title, "worth reading");
    }
    EXPECT_EQ(shell_.notices.back(), c.notice);
    // A second save of that service waits for the first.
    follow(*screen, "http://example.com/story");
    // The result of the tap is left unchecked on purpose: what matters is that no second save is
    // started while the first is unanswered.
    tapSheetButton(c.button);
    EXPECT_EQ(started.size(), 1u);
    // The delegate is held weakly, so locking it also shows that the screen keeps it alive while
    // the save is running.
    auto delegate = started[0].delegate.lock();
    ASSERT_TRUE(delegate);
    // The Instapaper row plays a failure and the others a success. Either answer ends the saving
    // state, shows the service's own words as a notice, and lets that notice go after a second.
    if (c.service == ReadLaterSaving::InstaPaper) {
      delegate->InstaPaperDidFail("Wrong password");
    } else {
      delegate->ReadItLaterDidSucceed("Saved!");
    }
    EXPECT_FALSE(screen->isSavingForLater());
    EXPECT_EQ(shell_.notices.back(), c.service == ReadLaterSaving::InstaPaper ? "Wrong password" : "Saved!");
    clock_.advance(1.0);
    EXPECT_FALSE(shell_.noticeUp);
  }
  ReadLaterSaving::setStarter({});
}

TEST_F(TweetSheetsTest, TheHeaderOpensTheAuthorsProfile) {
  auto screen = open(statusValue("bob", "hello"));
  auto button = screen->view()->viewWithTagAs<platform::ui::Button>(TweetViewController::kProfileButtonTag);
  ASSERT_TRUE(button);
  button->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
  EXPECT_EQ(shell_.openedScreens, std::vector<std::string>{"profile of bob"});
  EXPECT_EQ(navigation_->topViewController()->title(), "profile of bob");

  // A search result's author: one profile screen, shown again on the next tap.
  struct Found : SearchResultItem {
    std::uint64_t ID() const override { return 5; }
    std::string screenname() const override { return "carl"; }
    std::string pImageURL() const override { return ""; }
    std::string tweetText() const override { return "found"; }
    std::string webText() const override { return "<p>found</p>"; }
  };
  shell_.openedScreens.clear();
  auto result = TweetViewController::initWithSearchItem(std::make_shared<Found>());
  // The screen is the root of a stack of its own here, so open() is not used and the view is asked
  // for by hand.
  auto navigation = std::make_shared<platform::ui::NavigationController>(result);
  result->view();
  result->showProfile();
  auto first = navigation->topViewController();
  navigation->popViewControllerAnimated(false);
  // The second call must push the controller kept from the first. The shell's list proves it: two
  // calls, one "profile carl".
  result->showProfile();
  EXPECT_EQ(navigation->topViewController(), first);
  EXPECT_EQ(shell_.openedScreens, std::vector<std::string>{"profile carl"});
}

// Wraps the content in the service's XML as it stands, without escaping, so callers write entities
// themselves, as in "second &amp; last".
std::string longTextReply(const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><twitlonger><post><id>abc</id><content>" + content +
         "</content></post></twitlonger>";
}

TEST_F(TweetSheetsTest, ALongTextReplacesThePageAndASecondReplacesTheFirst) {
  std::string reply = longTextReply("first long text");
  // The handler holds reply by reference, so assigning a new text later changes what the next
  // fetch receives. Requests to other addresses get no answer from it.
  TestResponder::Scope serve([&reply](const platform::net::URLRequest& request) -> std::optional<TestResponder::Response> {
    if (request.url().absoluteString().find("/api_read/") == std::string::npos) return std::nullopt;
    return TestResponder::Response::text(200, reply, "text/xml");
  });
  // Geo and the replied-to id give the page its map and in-reply links, which the long text's page
  // must still have after the swap.
  auto screen = open(statusValue("bob", "short version", true, "76"));
  std::string shortPage = screen->webView()->html();
  std::string link = OutsideServiceHosts::address(OutsideServiceHosts::TwitLongerLinks) + "/abc";
  EXPECT_FALSE(follow(*screen, link));
  EXPECT_EQ(shell_.notices.back(), TweetViewController::kLongTextNotice);
  ASSERT_TRUE(screen->isFetchingLongText());
  // The link is still kept from loading, but no second fetch begins while one runs.
  EXPECT_FALSE(follow(*screen, link)) << "one fetch at a time";
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isFetchingLongText(); }));
  EXPECT_FALSE(shell_.noticeUp);
  std::string page = screen->webView()->html();
  EXPECT_NE(page.find("first long text"), std::string::npos);
  EXPECT_NE(page.find("mapimage://"), std::string::npos) << "the status's links follow";
  EXPECT_NE(page.find("inreply://"), std::string::npos);
  // The new page needs the same base address as the app's own pages, or relative references in it
  // would no longer resolve into the bundle.
  EXPECT_EQ(screen->webView()->baseURL(), TweetViewController::bundleBaseURL());

  // The entity is decoded when the XML is read and has to be written again for the page, so the
  // page holds "second &amp; last" once more and not a bare &.
  reply = longTextReply("second &amp; last");
  follow(*screen, "http://tl.gd/xyz");
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isFetchingLongText(); }));
  page = screen->webView()->html();
  EXPECT_NE(page.find("second &amp; last"), std::string::npos) << page;
  EXPECT_EQ(page.find("first long text"), std::string::npos) << "the second text replaces the first";
  auto requests = TestResponder::answeredRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().url().absoluteString().find("/api_read/xyz"), std::string::npos);

  // A cut-off reply, one without content, a refusal, and an id that is not one: the page stays.
  std::string before = screen->webView()->html();
  // The first reply breaks off inside its content, so the part received must not be shown as if it
  // were the whole text.
  for (std::string bad : {std::string("<twitlonger><post><content>cut off"), std::string("<twitlonger/>"),
                          std::string("not xml at all")}) {
    reply = bad;
    follow(*screen, link);
    ASSERT_TRUE(clock_.runUntil([&] { return !screen->isFetchingLongText(); }));
    EXPECT_EQ(screen->webView()->html(), before) << bad;
  }
  shell_.presented.clear();
  // Slashes and dots do not make an id. Were they passed on, the path could climb out of
  // /api_read/ to another call, so no fetch may start at all.
  EXPECT_FALSE(follow(*screen, "http://tl.gd/../../statuses/destroy"));
  EXPECT_FALSE(screen->isFetchingLongText()) << "not a message id";
}

TEST_F(TweetSheetsTest, ARefusedLongTextShowsTheServiceError) {
  // Answers GET requests to the service's address with status 404. The number goes into the
  // notice, the reply's text "gone" does not, and the short text stays on the page.
  TestResponder::Scope serve("GET", OutsideServiceHosts::address(OutsideServiceHosts::TwitLonger),
                             TestResponder::Response::text(404, "gone"));
  auto screen = open(statusValue("bob", "short"));
  std::string before = screen->webView()->html();
  follow(*screen, "http://tl.gd/abc");
  ASSERT_TRUE(clock_.runUntil([&] { return !screen->isFetchingLongText(); }));
  EXPECT_EQ(shell_.notices.back(), "TwitLonger Error: 404");
  EXPECT_EQ(screen->webView()->html(), before);
  clock_.advance(1.0);
  EXPECT_FALSE(shell_.noticeUp);
}

}  // namespace
}  // namespace veltrin
