// The program asked to end (as the desktop's close asks) while a send is under way, the stand-in holding
// its reply: the end waits for the send. Once the post is stored the composer closes and the program ends;
// a failed send keeps its failure shown while the composer asks what its Close asks. A composer presented
// over the sending one is asked first, and a second request while the first waits changes nothing. The
// lower composer's send ends before, while or after the upper one is asked, with and without a close
// waiting: it takes only its own composer, and every close is answered.
#include "Classes/compose/ComposeView.h"
#include "HeldSendTest.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/TextView.h"
#include "support/CommandOutput.h"
#include "support/controls/ControlFinder.h"
#include "support/ComposeAddress.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::TestDriver;

class CloseDuringSendTest : public HeldSendTest {
 protected:
  static bool asking(const ComposeView& composer) {
    return composer.actionSheet() && composer.actionSheet()->isVisible() && ControllerTestDriver::visibleSheet() == composer.actionSheet();
  }
  std::size_t drafts() {
    return delegate->dbHandler()->getDraftsForAccount(delegate->activeUsername().value_or("")).size();
  }
  std::vector<std::string> posted(const std::string& text) {
    return column("select text from statuses where text = '" + text + "'");
  }
  std::vector<std::string> column(const std::string& query) {
    std::string output = commandOutput("sqlite3 '" + service.dataFolder() + "/data/service.db' \"" + query + "\" 2>&1");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < output.size();) {
      std::size_t end = std::min(output.find('\n', at), output.size());
      if (end > at) lines.push_back(output.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
};

TEST_F(CloseDuringSendTest, TheEndWaitsForTheSendAndAsksEveryComposerTopmostFirst) {
  struct Case {
    const char* name;
    bool lands;
    bool stacked;
    std::vector<std::string> answers;  // the upper composer's first, then the sending one's
  } cases[] = {
      {"lands alone", true, false, {}},
      {"fails alone", false, false, {"Cancel", "Don't Save"}},
      {"lands under another", true, true, {"Save as Draft"}},
      {"fails under another", false, true, {"Don't Save", "Save as Draft"}},
  };
  const std::string path = "/1/statuses/update.json";
  launchAsDemo();
  std::size_t draftsSaved = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::vector<std::string> rules = {"--slow", path + "=600000"};
    if (!c.lands) rules.insert(rules.end(), {"--fail", path + "=503"});
    ASSERT_TRUE(service.restart(&error, rules)) << error;
    const std::string text = std::string("Sent as the end waits, ") + c.name;

    ASSERT_TRUE(tap(ControlFinder::Query::accessibilityLabel("Compose")));
    auto& home = *tabs().viewControllers().at(0);
    auto sending = std::dynamic_pointer_cast<ComposeView>(home.modalViewController());
    ASSERT_TRUE(sending);
    realTime.advance(1);
    TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(TestDriver::type(*sending->TweetText(), text));
    ASSERT_TRUE(tap(ControlFinder::Query::title("Send")));
    ASSERT_TRUE(turnUntil([&] { return service.printed("HOLDING " + path); }, 30)) << "the service never held the post";
    std::shared_ptr<ComposeView> upper;
    if (c.stacked) {
      delegate->handleHandedOverURL(platform::ui::Application::shared(),
                                    *platform::foundation::URL::parse("veltrincompose://Written%20on%20top"));
      TestDriver::layoutAndDisplayWindows();
      upper = std::dynamic_pointer_cast<ComposeView>(sending->modalViewController());
      ASSERT_TRUE(upper) << "the handed-over composer is not over the sending one";
    }

    int ends = 0;
    auto requestEnd = [&] { platform::ui::Application::shared().requestTermination([&ends] { ++ends; }); };
    for (int request = 0; request < 2; ++request) {
      SCOPED_TRACE(request == 0 ? "first request" : "second request");
      requestEnd();
      EXPECT_TRUE(platform::ui::Application::shared().isTerminationPending());
      EXPECT_TRUE(sending->sendUnderWay());
      EXPECT_FALSE(asking(*sending));
      if (upper) EXPECT_TRUE(asking(*upper)) << "the composer on top was not asked first";
      else EXPECT_FALSE(ControllerTestDriver::visibleSheet());
    }
    std::size_t answer = 0;
    if (upper) {
      const std::string& choice = c.answers.at(answer++);
      ASSERT_TRUE(ControllerTestDriver::answerSheet(choice));
      if (choice == "Save as Draft") ++draftsSaved;
      ASSERT_TRUE(turnUntil([&] { return !sending->modalViewController(); }, 30)) << "the upper composer stayed";
      EXPECT_TRUE(home.modalViewController() == sending) << "the sending composer went with the upper one";
      EXPECT_TRUE(sending->sendUnderWay());
      EXPECT_FALSE(ControllerTestDriver::visibleSheet());
    }
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(posted(text).empty());

    service.releaseHeld();
    if (c.lands) {
      ASSERT_TRUE(turnUntil([&] { return ends == 1; }, 30)) << "the program did not end once the post landed";
      EXPECT_FALSE(home.modalViewController());
    } else {
      ASSERT_TRUE(turnUntil([&] { return asking(*sending); }, 30)) << "the failed send asked nothing";
      auto notice = shownNotice(*sending->view());
      EXPECT_EQ(notice ? notice->text() : "(none)", "service unavailable");
      while (answer < c.answers.size()) {
        const std::string& choice = c.answers[answer++];
        ASSERT_TRUE(ControllerTestDriver::answerSheet(choice));
        if (choice == "Save as Draft") ++draftsSaved;
        if (choice != "Cancel") break;
        // Kept: the program runs on with the text, the failure gone, and a new request asks again.
        EXPECT_FALSE(platform::ui::Application::shared().isTerminationPending());
        EXPECT_EQ(sending->TweetText()->text(), text);
        EXPECT_FALSE(shownNotice(*sending->view()));
        requestEnd();
        EXPECT_TRUE(asking(*sending));
      }
      ASSERT_TRUE(turnUntil([&] { return ends == 1; }, 30)) << "the program did not end once answered";
      EXPECT_FALSE(home.modalViewController());
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(posted(text).size(), c.lands ? 1u : 0u);
    EXPECT_EQ(drafts(), draftsSaved);
    realTime.advance(3);
  }
  std::string error;
  ASSERT_TRUE(service.restart(&error, {})) << error;
}

// A composer is handed over onto one whose send the stand-in holds; the held reply lands or fails before the
// upper composer is asked (by Close, or by a close of the window), while its question is up, or after its
// answer. The lower composer closes alone: the upper one keeps its text and its question; a close waiting on
// the upper one ends the program only once every composer has answered, and a later close is answered.
TEST_F(CloseDuringSendTest, ALowerComposersSendTakesOnlyItsOwnComposerAndEveryCloseIsAnswered) {
  enum class When { Before, WhileAsked, After };
  struct Case {
    bool lands;
    When when;
    std::string answer;  // the upper composer's
    bool closeWaits;     // the upper composer is asked by a close of the window, not by its Close
  };
  std::vector<Case> cases;
  for (bool lands : {true, false})
    for (When when : {When::Before, When::WhileAsked, When::After})
      for (const char* answer : {"Save as Draft", "Don't Save", "Cancel"})
        for (bool closeWaits : {true, false}) cases.push_back({lands, when, answer, closeWaits});

  const std::string path = "/1/statuses/update.json";
  launchAsDemo();
  auto& home = *tabs().viewControllers().at(0);
  std::size_t draftsSaved = drafts();
  int number = 0;
  for (const Case& c : cases) {
    const char* whenName = c.when == When::Before ? "before" : c.when == When::WhileAsked ? "while asked" : "after";
    const std::string name = std::string(c.lands ? "lands " : "fails ") + whenName + ", " + c.answer +
                             (c.closeWaits ? ", close waiting" : ", no close");
    SCOPED_TRACE(name);
    std::string error;
    std::vector<std::string> rules = {"--slow", path + "=600000"};
    if (!c.lands) rules.insert(rules.end(), {"--fail", path + "=503"});
    ASSERT_TRUE(service.restart(&error, rules)) << error;
    ++number;
    const std::string lowerText = "Lower send " + std::to_string(number);
    const std::string upperText = "Upper text " + std::to_string(number);

    ASSERT_TRUE(tap(ControlFinder::Query::accessibilityLabel("Compose")));
    auto lower = std::dynamic_pointer_cast<ComposeView>(home.modalViewController());
    ASSERT_TRUE(lower);
    realTime.advance(1);
    TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(TestDriver::type(*lower->TweetText(), lowerText));
    ASSERT_TRUE(tap(ControlFinder::Query::title("Send")));
    ASSERT_TRUE(turnUntil([&] { return service.printed("HOLDING " + path); }, 30)) << "the service never held the post";
    const std::string address = composeAddress(upperText);
    delegate->handleHandedOverURL(platform::ui::Application::shared(), *platform::foundation::URL::parse(address));
    TestDriver::layoutAndDisplayWindows();
    auto upper = std::dynamic_pointer_cast<ComposeView>(lower->modalViewController());
    ASSERT_TRUE(upper) << "the handed-over composer is not over the sending one";
    ASSERT_EQ(upper->TweetText()->text(), upperText);

    int ends = 0;
    auto requestEnd = [&] { platform::ui::Application::shared().requestTermination([&ends] { ++ends; }); };
    bool upperGone = false;
    // The upper composer holds its text and shows, unless its answer let it go.
    auto expectUpperKept = [&] {
      if (upperGone) return;
      EXPECT_TRUE(upper->presentingViewController()) << "the upper composer was taken off";
      EXPECT_EQ(upper->TweetText()->text(), upperText);
      EXPECT_TRUE(upper->view()->window()) << "the upper composer is not on the screen";
    };
    std::shared_ptr<platform::ui::ActionSheet> question;
    auto ask = [&] {
      if (c.closeWaits) {
        requestEnd();
      } else {
        ASSERT_TRUE(upper->closeButton()->tap());
      }
      ASSERT_TRUE(asking(*upper)) << "the upper composer asked nothing";
      question = upper->actionSheet();
    };
    auto answerUpper = [&] {
      ASSERT_TRUE(asking(*upper));
      EXPECT_EQ(upper->actionSheet(), question) << "another question than the one asked is answered";
      ASSERT_TRUE(ControllerTestDriver::answerSheet(c.answer));
      if (c.answer == "Cancel") return;
      if (c.answer == "Save as Draft") ++draftsSaved;
      ASSERT_TRUE(turnUntil([&] { return !upper->presentingViewController(); }, 30)) << "the upper composer stayed";
      upperGone = true;
    };
    bool lowerAnswered = false;
    auto lowerEnds = [&] {
      service.releaseHeld();
      if (c.lands) {
        ASSERT_TRUE(turnUntil([&] { return !lower->presentingViewController(); }, 30)) << "the landed send's composer stayed";
        EXPECT_EQ(posted(lowerText).size(), 1u);
        lowerAnswered = true;
      } else {
        ASSERT_TRUE(turnUntil([&] { return !lower->sendUnderWay(); }, 30)) << "the failed send never ended";
        EXPECT_TRUE(lower->presentingViewController());
        EXPECT_EQ(lower->TweetText()->text(), lowerText);
      }
      expectUpperKept();
    };

    switch (c.when) {
      case When::Before:
        lowerEnds();
        ask();
        answerUpper();
        break;
      case When::WhileAsked:
        ask();
        lowerEnds();
        if (!upperGone) {
          EXPECT_TRUE(asking(*upper)) << "the upper composer's question went with the lower send";
        }
        answerUpper();
        break;
      case When::After:
        ask();
        answerUpper();
        expectUpperKept();
        if (!c.lands && c.closeWaits && c.answer != "Cancel") {
          // The close waits on the lower send now: its failure asks, and its notice goes on its own time.
          service.releaseHeld();
          ASSERT_TRUE(turnUntil([&] { return asking(*lower); }, 30)) << "the failed send asked nothing";
          auto notice = shownNotice(*lower->view());
          EXPECT_EQ(notice ? notice->text() : "(none)", "service unavailable");
          realTime.advance(ComposeView::kAlertSeconds + 0.5);
          EXPECT_FALSE(shownNotice(*lower->view())) << "the failure's notice stayed with the question";
          EXPECT_TRUE(asking(*lower)) << "the question went with the notice";
        } else {
          lowerEnds();
        }
        break;
    }
    EXPECT_EQ(posted(lowerText).size(), c.lands ? 1u : 0u);
    const bool everyoneAnswered = upperGone && (c.lands || lowerAnswered);
    if (!everyoneAnswered) {
      EXPECT_EQ(ends, 0) << "the program ended before every composer answered";
    }
    // A close now (or the one still waiting) asks each composer left and ends once they have answered.
    if (ends == 0 && !platform::ui::Application::shared().isTerminationPending()) requestEnd();
    for (int asked = 0; ends == 0 && asked < 3; ++asked) {
      std::shared_ptr<ComposeView> open;
      ASSERT_TRUE(turnUntil([&] {
        if (ends > 0) return true;
        for (const auto& composer : {upper, lower})
          if (composer->presentingViewController() && asking(*composer)) open = composer;
        return open != nullptr;
      }, 30)) << "a close was left unanswered";
      if (ends > 0) break;
      if (open == upper) {
        EXPECT_FALSE(lower->presentingViewController() && asking(*lower));
      }
      ASSERT_TRUE(ControllerTestDriver::answerSheet("Save as Draft"));
      ++draftsSaved;
      ASSERT_TRUE(turnUntil([&] { return ends > 0 || !open->presentingViewController(); }, 30));
    }
    ASSERT_TRUE(turnUntil([&] { return ends > 0; }, 30)) << "the program never ended";
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(home.modalViewController());
    EXPECT_FALSE(ControllerTestDriver::visibleSheet());
    EXPECT_FALSE(platform::ui::Application::shared().isTerminationPending());
    EXPECT_EQ(posted(lowerText).size(), c.lands ? 1u : 0u);
    EXPECT_EQ(drafts(), draftsSaved);
    realTime.advance(3);
  }
  std::string error;
  ASSERT_TRUE(service.restart(&error, {})) << error;
}

}  // namespace
}  // namespace veltrin::testing
