// The composers' timed notices against the real program, the stand-in holding a step of the send and the
// virtual clock running the notices out. A failed send's notice in a composer that another one lies over
// gives the keyboard to nobody under the top: keys typed go into the composer in front, and the lower one
// takes the keyboard back once the upper one leaves. A notice that another replaces takes its timer with
// it: a send under way after "Empty Tweet" shows as under way until it lands or fails.
#include "Classes/compose/ComposeAppServices.h"
#include "Classes/compose/ComposeView.h"
#include "HeldSendTest.h"
#include "platform/display/KeyboardRouter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "support/controls/ControlFinder.h"
#include "support/ComposeAddress.h"

namespace veltrin::testing {
namespace {

using platform::display::KeyboardRouter;
using platform::ui::ControllerTestDriver;
using platform::ui::TestDriver;

platform::graphics::Image attachedPhoto() {
  std::vector<std::uint8_t> rgba(32 * 24 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 5 + 3);
  return platform::graphics::Image::fromRGBA(32, 24, rgba.data());
}

class ComposerNoticeTimerTest : public HeldSendTest {
 protected:
  platform::ui::ViewController& home() { return *tabs().viewControllers().at(0); }
  // The home tab's compose button, and the text typed into the composer it opened.
  std::shared_ptr<ComposeView> openComposer(const std::string& text) {
    if (!tap(ControlFinder::Query::accessibilityLabel("Compose"))) return nullptr;
    auto composer = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
    if (!composer) return nullptr;
    realTime.advance(1);
    TestDriver::layoutAndDisplayWindows();
    if (!text.empty()) {
      EXPECT_TRUE(TestDriver::type(*composer->TweetText(), text));
    }
    return composer;
  }
  // A composer handed over by another start, presented over `lower`.
  std::shared_ptr<ComposeView> handOver(ComposeView& lower, const std::string& text) {
    const std::string address = composeAddress(text);
    delegate->handleHandedOverURL(platform::ui::Application::shared(), *platform::foundation::URL::parse(address));
    TestDriver::layoutAndDisplayWindows();
    return std::dynamic_pointer_cast<ComposeView>(lower.modalViewController());
  }
  // Keys a person types, as the window hands them on.
  static bool typeKeys(const std::string& text) { return KeyboardRouter::insertText(text); }
  // Runs the virtual clock on by `seconds`, firing what falls due on the way.
  void runFor(double seconds) {
    for (double step = 0; step < seconds; step += 0.1) realTime.advance(0.1);
  }
  std::string noticeOn(ComposeView& composer) {
    auto notice = shownNotice(*composer.view());
    return notice ? notice->text() : "";
  }
  // Closes `composer` through its Close, letting its text go.
  void closeWithoutSaving(ComposeView& composer) {
    ASSERT_TRUE(composer.closeButton()->tap());
    ASSERT_TRUE(ControllerTestDriver::answerSheet("Don't Save"));
    ASSERT_TRUE(turnUntil([&] { return !composer.presentingViewController(); }, 30)) << "the composer stayed";
    TestDriver::layoutAndDisplayWindows();
  }
};

// The lower composer's send fails through its post (its notice runs 2 s) or its photo's upload (1 s). The
// failure comes before the upper composer opens, with the upper one up, or with the upper one up and gone
// again before the notice runs out; keys typed meanwhile go into the composer in front.
TEST_F(ComposerNoticeTimerTest, OnlyTheComposerInFrontTakesTheKeyboard) {
  struct Kind {
    const char* name;
    std::string heldPath;
    std::string notice;
    double seconds;
    bool photo;
  } kinds[] = {
      {"post", "/1/statuses/update.json", "service unavailable", ComposeView::kAlertSeconds, false},
      {"photo", "/yfrog/api/xauth_upload", "YFROG Error", ComposeView::kErrorSeconds, true},
  };
  enum class When { BeforeUpperOpens, WhileUpperIsUp, UpperGoesBeforeItRunsOut };
  launchAsDemo();
  int number = 0;
  for (const Kind& kind : kinds) {
    for (When when : {When::BeforeUpperOpens, When::WhileUpperIsUp, When::UpperGoesBeforeItRunsOut}) {
      const char* whenName = when == When::BeforeUpperOpens ? "before the upper opens"
                             : when == When::WhileUpperIsUp ? "while the upper is up"
                                                            : "the upper goes before it runs out";
      SCOPED_TRACE(std::string(kind.name) + ", " + whenName);
      std::string error;
      ASSERT_TRUE(service.restart(&error, {"--slow", kind.heldPath + "=600000", "--fail", kind.heldPath + "=503"})) << error;
      const std::string lowerText = "Lower " + std::to_string(++number);
      const std::string upperText = "Upper " + std::to_string(number);
      if (kind.photo) ComposeAppServices::getDelegate()->attachedImages() = {attachedPhoto()};
      auto lower = openComposer(lowerText);
      ASSERT_TRUE(lower);
      ASSERT_TRUE(tap(ControlFinder::Query::title("Send")));
      ASSERT_TRUE(turnUntil([&] { return service.printed("HOLDING " + kind.heldPath); }, 30)) << "nothing held";

      auto fail = [&] {
        service.releaseHeld();
        ASSERT_TRUE(turnUntil([&] { return !lower->sendUnderWay(); }, 30)) << "the send never failed";
        EXPECT_EQ(noticeOn(*lower), kind.notice);
      };
      std::shared_ptr<ComposeView> upper;
      if (when == When::BeforeUpperOpens) {
        fail();
        runFor(kind.seconds / 2);
        upper = handOver(*lower, upperText);
      } else {
        upper = handOver(*lower, upperText);
        ASSERT_TRUE(upper);
        ASSERT_TRUE(typeKeys("!"));
        fail();
      }
      ASSERT_TRUE(upper) << "the handed-over composer is not over the sending one";
      if (when == When::UpperGoesBeforeItRunsOut) closeWithoutSaving(*upper);
      // The notice runs out.
      runFor(kind.seconds + 0.5);
      TestDriver::layoutAndDisplayWindows();
      EXPECT_EQ(noticeOn(*lower), "");
      if (when != When::UpperGoesBeforeItRunsOut) {
        EXPECT_TRUE(typeKeys(" typed on top")) << "the keys reached no composer";
        EXPECT_EQ(lower->TweetText()->text(), lowerText) << "typed into the composer under the top one";
        const std::string typedBefore = when == When::WhileUpperIsUp ? "!" : "";
        EXPECT_EQ(upper->TweetText()->text(), upperText + typedBefore + " typed on top");
        closeWithoutSaving(*upper);
      }
      // In front again, the lower composer has the keyboard.
      EXPECT_TRUE(typeKeys(" typed below")) << "the keys reached no composer";
      EXPECT_EQ(lower->TweetText()->text(), lowerText + " typed below");
      closeWithoutSaving(*lower);
      ComposeAppServices::getDelegate()->attachedImages().clear();
      settleNotices();
    }
  }
  std::string error;
  ASSERT_TRUE(service.restart(&error, {})) << error;
}

// "Empty Tweet", then a real Send before its 1 s would have run out, or after: a plain post, or an over-long
// one sent through the long-text service from Send's sheet. The step under way shows "Processing", with Send
// off and the screen darkened, for as long as the stand-in holds it, and the send lands (or fails with its
// own notice).
TEST_F(ComposerNoticeTimerTest, ASendUnderWayShowsAsUnderWayAfterEmptyTweet) {
  struct Kind {
    const char* name;
    std::string heldPath;
    std::string failure;
    bool longText;
  } plain{"plain", "/1/statuses/update.json", "service unavailable", false},
      longText{"long", "/twitlonger/api_post", "TwitLonger Error: 503", true};
  struct Case {
    const Kind& kind;
    double sendAfter;  // seconds after "Empty Tweet"
    bool lands;
  } cases[] = {
      {plain, 0.4, true}, {plain, 0.4, false}, {plain, ComposeView::kErrorSeconds + 0.3, true},
      {longText, 0.4, true}, {longText, 0.4, false}, {longText, ComposeView::kErrorSeconds + 0.3, false},
  };
  launchAsDemo();
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.name) + " sent " + std::to_string(c.sendAfter) + " s after, " +
                 (c.lands ? "lands" : "fails"));
    std::string error;
    std::vector<std::string> rules = {"--slow", c.kind.heldPath + "=600000"};
    if (!c.lands) rules.insert(rules.end(), {"--fail", c.kind.heldPath + "=503"});
    ASSERT_TRUE(service.restart(&error, rules)) << error;
    auto composer = openComposer("");
    ASSERT_TRUE(composer);
    ASSERT_TRUE(tap(ControlFinder::Query::title("Send")));
    EXPECT_EQ(noticeOn(*composer), "Empty Tweet");
    runFor(c.sendAfter);
    std::string text = "Sent after an empty one " + std::to_string(++number);
    if (c.kind.longText) text += " " + std::string(140, 'w');
    ASSERT_TRUE(TestDriver::type(*composer->TweetText(), text));
    ASSERT_TRUE(tap(ControlFinder::Query::title("Send")));
    if (c.kind.longText) {
      ASSERT_TRUE(ControllerTestDriver::answerSheet("Post to TwitLonger"));
    }
    ASSERT_TRUE(turnUntil([&] { return service.printed("HOLDING " + c.kind.heldPath); }, 30)) << "nothing held";
    // Well past the first notice's time, the send still shows as under way.
    runFor(ComposeView::kErrorSeconds + ComposeView::kAlertSeconds);
    TestDriver::layoutAndDisplayWindows();
    EXPECT_TRUE(composer->sendUnderWay());
    EXPECT_EQ(noticeOn(*composer), "Processing");
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    EXPECT_FALSE(composer->blackWindow()->isHidden());

    service.releaseHeld();
    if (c.lands) {
      ASSERT_TRUE(turnUntil([&] { return !composer->presentingViewController(); }, 30)) << "the landed post's composer stayed";
    } else {
      ASSERT_TRUE(turnUntil([&] { return !composer->sendUnderWay(); }, 30)) << "the send never failed";
      EXPECT_EQ(noticeOn(*composer), c.kind.failure);
      EXPECT_TRUE(composer->sendButton()->isEnabled());
      closeWithoutSaving(*composer);
    }
    settleNotices();
  }
  std::string error;
  ASSERT_TRUE(service.restart(&error, {})) << error;
}

}  // namespace
}  // namespace veltrin::testing
