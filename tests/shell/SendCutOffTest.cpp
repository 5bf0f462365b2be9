// A send cut off by the service stopping while one of its steps is under way (the photo's upload, the long
// text's post, the status's post): the composer shows that step's failure notice, drawn over it, at once,
// keeps what was typed and what is attached (or, once uploaded, its link), and can send again.
#include "Classes/compose/ComposeAppServices.h"
#include "Classes/compose/ComposeView.h"
#include "HeldSendTest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/TextView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::TestDriver;

class SendCutOffTest : public HeldSendTest {
 protected:
  static platform::graphics::Image photo() {
    std::vector<std::uint8_t> rgba(64 * 48 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 13);
    return platform::graphics::Image::fromRGBA(64, 48, rgba.data());
  }
};

TEST_F(SendCutOffTest, EveryStepOfASendCutOffShowsItsFailureAndKeepsWhatWasWritten) {
  const std::string longText = "a text longer than a tweet " + std::string(150, 'w');
  struct Case {
    const char* step;
    const char* path;  // the request the service holds when it stops
    std::string text;
    std::vector<std::string> notices;  // what the step's failure may say
    bool photoStillAttached;
  } cases[] = {
      {"photo upload", "/yfrog/api/xauth_upload", longText, {"YFROG Error"}, true},
      {"long text", "/twitlonger/api_post", longText, {"Connection Failed"}, false},
      // The post's own detail: the connection lost, or, sent again on a new one, not made.
      {"status post", "/1/statuses/update.json", "a short one with a photo",
       {"The network connection was lost.", "Could not connect to the server."}, false},
  };
  launchAsDemo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    std::string error;
    ASSERT_TRUE(service.restart(&error, {"--slow", std::string(c.path) + "=60000"})) << error;
    auto& attached = ComposeAppServices::getDelegate()->attachedImages();
    attached = {photo()};
    ASSERT_TRUE(tap(ControlFinder::Query::accessibilityLabel("Compose")));
    auto composer = std::dynamic_pointer_cast<ComposeView>(tabs().viewControllers().at(0)->modalViewController());
    ASSERT_TRUE(composer);
    realTime.advance(1);
    TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(TestDriver::type(*composer->TweetText(), c.text));
    ASSERT_TRUE(tap(ControlFinder::Query::title("Send")));
    if (c.text == longText) {
      ASSERT_TRUE(ControllerTestDriver::answerSheet("Post to TwitLonger"));
    }

    ASSERT_TRUE(turnUntil([&] { return service.printed(std::string("HOLDING ") + c.path); }, 30))
        << "the service never held " << c.path;
    service.requestStop();
    // The service holds the request for a minute: a report that waits for it comes far too late.
    std::string seen;
    ASSERT_TRUE(turnUntil([&] {
      auto notice = shownNotice(*composer->view());
      seen = notice ? notice->text() : "";
      return !seen.empty() && seen != "Processing";
    }, 15)) << "no failure shown; the notice up: \"" << seen << "\"";
    EXPECT_NE(std::find(c.notices.begin(), c.notices.end(), seen), c.notices.end()) << seen;
    EXPECT_TRUE(noticeDrawnInWindow(*composer->view())) << "the notice is not drawn over the composer";

    const std::string now = composer->TweetText()->text();
    EXPECT_FALSE(composer->uploading() || composer->sending());
    EXPECT_TRUE(ControlFinder::byTitle(*composer->view(), "Send").item()->isEnabled());
    EXPECT_TRUE(ControlFinder::byTitle(*composer->view(), "Close").item()->isEnabled());
    if (c.photoStillAttached) {
      EXPECT_EQ(now, c.text);
      EXPECT_EQ(attached.size(), 1u) << "the photo is no longer attached";
    } else {
      // The photo went up before the cut: its link stands in the text in its place.
      EXPECT_TRUE(attached.empty());
      EXPECT_NE(now.find("/yfrog/"), std::string::npos) << now;
      const std::string typed = c.text == longText ? c.text.substr(0, 60) : c.text + " http";
      EXPECT_EQ(now.rfind(typed, 0), 0u) << now;
    }

    // Closed without keeping it, for the next case.
    realTime.advance(3);
    ASSERT_TRUE(tap(ControlFinder::Query::title("Close")));
    ASSERT_TRUE(ControllerTestDriver::answerSheet("Don't Save"));
    ASSERT_TRUE(turnUntil([&] { return tabs().viewControllers().at(0)->modalViewController() == nullptr; }, 10));
  }
  std::string error;
  ASSERT_TRUE(service.restart(&error, {})) << error;
}

}  // namespace
}  // namespace veltrin::testing
