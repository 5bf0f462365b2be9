// The children that close the real window while a composer holds text or sends. The first opens the
// composer from Home, types into it, looks at the sheet the composer's own Close puts up, then sends the
// close a window manager's close button sends and answers the sheet that comes with the parent's choice
// (VELTRIN_E2E_CHOICE). The second starts a send in a composer of the parent's kind, the stand-in holding
// its reply, with a second composer handed over on top when asked, and closes the window from the window
// manager while the send is under way; it reports what each composer does at each step, answers the
// questions with the parent's answers in turn and reports once the program ends. Asked to, it lets the
// lower send end while the upper composer's question is up, and answers only after that.
#include <cstdlib>
#include <functional>
#include <sstream>

#include "Classes/compose/ComposeAppServices.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/shell/ComposeServices.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "ComposerScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/DesktopPickers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::ActionSheet;
using platform::ui::ControllerTestDriver;
using platform::ui::Point;
using platform::ui::Rect;

class ClosingTheWindow : public ComposerScript {
 public:
  using ComposerScript::ComposerScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    hands_.onMain([&] {
      child_.report(std::string("composer at start ") +
                    (std::dynamic_pointer_cast<ComposeView>(home().modalViewController()) ? "up" : "none"));
    });
    const char* chosen = std::getenv("VELTRIN_E2E_CHOICE");
    const std::string choice = chosen ? chosen : "";
    const char* written = std::getenv("VELTRIN_E2E_TEXT");
    const std::string text = written ? written : "";

    auto composer = openComposer();
    if (!composer) return fail("the new tweet button opened nothing");
    auto& field = *composer->TweetText();
    if (!typeInto(*composer, text)) return fail("the composer holds '" + field.text() + "'");

    // The sheet the composer's own Close asks, as the window shows it; Esc answers it as a tap outside would.
    // The window draws it a frame or more after it is up (later on a loaded machine): a picture that is
    // what the window shows there once the sheet has gone was read before the sheet's frame, and Close is
    // asked again.
    Rect place;
    std::vector<std::uint32_t> asClose;
    bool sheetPictured = false;
    for (int attempt = 0; attempt < 3 && !sheetPictured; ++attempt) {
      if (!hands_.clickUntil([&] { return barItem(composer->closeButton()); }, [&] { return sheetUp(); }))
        return fail("Close put up no sheet");
      if (!settled([&] { return drawnSheet(&place); }, &asClose)) return fail("the window does not show Close's sheet");
      hands_.keys({"Escape"});
      if (!hands_.waitFor([&] { return !sheetUp(); }, 30)) return fail("Esc left Close's sheet up");
      std::vector<std::uint32_t> without;
      if (!settled([&] { return drawnAt(place); }, &without)) return fail("the window shows nothing where the sheet was");
      sheetPictured = without != asClose;
    }
    if (!sheetPictured) return fail("the window never showed Close's sheet apart from what lies under it");

    // The desktop's close: the same sheet at the same place, and the program still running meanwhile.
    if (!hands_.requestClose()) return fail("the close message could not be sent");
    if (!hands_.waitFor([&] { return sheetUp(); }, 30)) return fail("the close asked nothing");
    Rect closePlace;
    bool same = hands_.waitForWindow([&] { return drawnSheet(&closePlace) == asClose && closePlace == place; }, 30);
    std::string titles;
    hands_.onMain([&] { titles = sheetTitles(); });
    child_.report("asked " + titles + (same ? " as Close asks" : " unlike Close's sheet"));

    watchTheEnd();
    bool& ended = ended_;
    if (!hands_.clickUntil([&] { return sheetButton(choice); }, [&] { return !sheetUp(); }))
      return fail("\"" + choice + "\" could not be chosen");
    if (choice == "Cancel") {
      // Typed after the answer: the program is still there to take it.
      hands_.type(" still here");
      bool kept = hands_.waitFor([&] { return field.text() == text + " still here" || ended; }, 30);
      hands_.onMain([&] {
        child_.report(ended ? std::string("ended") : kept ? "kept " + field.text() : "holds " + field.text());
      });
    } else {
      hands_.waitFor([&] { return ended; }, 60);
      hands_.onMain([&] { child_.report(ended ? "ended" : "still running"); });
    }
    stopWatching();
    return 0;
  }
};

class ClosingDuringASend : public ComposerScript {
 public:
  using ComposerScript::ComposerScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    const std::string kind = environment("VELTRIN_E2E_KIND");
    const std::string text = environment("VELTRIN_E2E_TEXT");
    std::istringstream answerList(environment("VELTRIN_E2E_ANSWERS"));
    std::vector<std::string> answers;
    for (std::string answer; std::getline(answerList, answer, ';');) answers.push_back(answer);
    std::size_t nextAnswer = 0;

    auto composer = kind == "reply" || kind == "dm" ? fromPane(kind == "reply" ? 1 : 4) : openComposer();
    if (!composer) return fail("no composer opened for a " + kind);
    if (kind == "photo" && !attachPhoto(*composer)) return fail("the photo was not attached");
    // What is typed is not what the close is asked about: typed at xdotool's fastest, which lands whole as
    // keys-by-hand shows, and a long text's 150 letters then take no 6 s of each of its rows.
    if (!typeInto(*composer, text, 0)) return fail("the composer did not take the text");
    if (!hands_.clickUntil([&] { return barItem(composer->sendButton()); },
                           [&] { return composer->sendUnderWay() || sheetUp(); }))
      return fail("Send started nothing");
    if (kind == "long" && !hands_.clickUntil([&] { return sheetButton("Post to TwitLonger"); },
                                             [&] { return composer->sendUnderWay(); }))
      return fail("the long text was not sent");
    child_.report("sending");

    if (environment("VELTRIN_E2E_STACK") == "two") {
      // The parent hands a second start's address over now; its composer comes over this one.
      if (!hands_.waitFor([&] { return openComposers().size() == 2 && openComposers().front()->isViewLoaded(); }, 120))
        return fail("no second composer came");
      hands_.onMain([&] { child_.report("stacked " + openComposers().front()->TweetText()->text()); });
    }

    watchTheEnd();
    // The window manager's close, then a second one while the first waits: the second changes nothing.
    for (const char* which : {"first", "second"}) {
      const unsigned long before = handledCloses();
      if (!hands_.requestCloseFromManager()) return fail("the window manager could not be asked to close");
      if (!hands_.waitFor([&] { return hands_.closeRequestsHandled() > before; }, 60)) return fail("the close never came");
      child_.report(std::string(which) + " close " + state());
    }

    if (environment("VELTRIN_E2E_LOWER_ENDS") == "while asked") return lowerEndsWhileAsked(answers, &nextAnswer);

    // The composers over the sending one answer first, the topmost first.
    while (!ended() && openCount() > 1) {
      if (!answerQuestion(answers, &nextAnswer, "upper")) return 1;
    }
    child_.report("held " + state());

    // The parent lets the service answer now. The send lands and the program ends, or it fails and its
    // composer asks.
    while (true) {
      bool asked = false;
      if (!hands_.waitFor([&] { return ended_ || (asked = sheetUp()); }, 120)) return fail("the send neither ended the program nor asked: " + state());
      if (ended()) break;
      std::string notice;
      hands_.onMain([&] { notice = child_.noticeText(); });
      Rect place;
      bool drawn = hands_.waitForWindow([&] { return !drawnSheet(&place).empty(); }, 30);
      child_.report("asked after the send " + std::string(drawn ? "drawn " : "not drawn ") + titlesNow() + " notice " + notice);
      const std::string answer = nextAnswer < answers.size() ? answers[nextAnswer] : "Cancel";
      if (!answerQuestion(answers, &nextAnswer, "sender")) return 1;
      if (answer != "Cancel") continue;
      // Kept: the text is there to send again, and a new close asks again.
      hands_.onMain([&] { child_.report("kept " + (openComposers().empty() ? "nothing" : openComposers().front()->TweetText()->text())); });
      const unsigned long before = handledCloses();
      if (!hands_.requestCloseFromManager() || !hands_.waitFor([&] { return hands_.closeRequestsHandled() > before; }, 60))
        return fail("the close after Cancel never came");
    }
    hands_.waitFor([&] { return ended_; }, 60);
    hands_.onMain([&] { child_.report(ended_ ? "ended" : "still running"); });
    stopWatching();
    return 0;
  }

 private:
  // The parent lets the lower send land or fail while the upper composer's question is up: the lower
  // composer closes alone, the upper one keeps its text and its question, drawn; then every question is
  // answered in turn, a close kept by Cancel asked for again, until the program ends.
  int lowerEndsWhileAsked(const std::vector<std::string>& answers, std::size_t* nextAnswer) {
    std::shared_ptr<ComposeView> lower, upper;
    hands_.onMain([&] {
      auto open = openComposers();
      if (open.size() == 2) upper = open.front(), lower = open.back();
    });
    if (!lower) return fail("not two composers: " + state());
    child_.report("held while asked " + state());
    if (!hands_.waitFor([&] { return !lower->sendUnderWay(); }, 120)) return fail("the lower send never ended");
    Rect place;
    const bool drawn = hands_.waitForWindow([&] { return !drawnSheet(&place).empty(); }, 30);
    std::string seen;
    hands_.onMain([&] {
      const bool lowerOpen = lower->presentingViewController() != nullptr;
      const bool upperOpen = upper->presentingViewController() != nullptr;
      const bool upperAsked = upperOpen && upper->actionSheet() && ControllerTestDriver::visibleSheet() == upper->actionSheet();
      seen = std::string(lowerOpen ? "lower open" : "lower closed") + ", upper " +
             (upperOpen ? "holds " + upper->TweetText()->text() : std::string("gone")) + (upperAsked ? " asked" : " not asked");
    });
    child_.report("lower ended " + seen + (drawn ? " drawn" : " not drawn") + "; " + state());
    while (!ended()) {
      const std::string answer = *nextAnswer < answers.size() ? answers[*nextAnswer] : "Cancel";
      if (!answerQuestion(answers, nextAnswer, "then")) return 1;
      if (ended() || answer != "Cancel") continue;
      const unsigned long before = handledCloses();
      if (!hands_.requestCloseFromManager() || !hands_.waitFor([&] { return hands_.closeRequestsHandled() > before; }, 60))
        return fail("the close after Cancel never came");
      child_.report("closed again " + state());
    }
    child_.report("ended");
    stopWatching();
    return 0;
  }

  std::size_t openCount() {
    std::size_t count = 0;
    hands_.onMain([&] { count = openComposers().size(); });
    return count;
  }

  unsigned long handledCloses() {
    unsigned long count = 0;
    hands_.onMain([&] { count = hands_.closeRequestsHandled(); });
    return count;
  }

  bool ended() {
    bool now = false;
    hands_.onMain([&] { now = ended_; });
    return now;
  }

  std::string titlesNow() {
    std::string titles;
    hands_.onMain([&] { titles = sheetTitles(); });
    return titles;
  }

  // What each open composer does, the topmost first ("asked", "sending" or "editing"), and whether the
  // program's end waits.
  std::string state() {
    std::string line;
    hands_.onMain([&] {
      for (const auto& composer : openComposers()) {
        const auto& sheet = composer->actionSheet();
        line += sheet && sheet->isVisible() ? "asked " : composer->sendUnderWay() ? "sending " : "editing ";
      }
      line += platform::ui::Application::shared().isTerminationPending() ? "| end waits" : "| end not asked for";
    });
    return line;
  }

  // Clicks the next answer on the sheet that is up and waits until the sheet has gone.
  bool answerQuestion(const std::vector<std::string>& answers, std::size_t* next, const std::string& who) {
    if (!hands_.waitFor([&] { return sheetUp() || ended_; }, 60)) return fail("the " + who + " composer asked nothing: " + state()), false;
    if (ended()) return true;
    const std::string answer = *next < answers.size() ? answers[*next] : "Cancel";
    ++*next;
    const std::string titles = titlesNow();
    const std::size_t open = openCount();
    // Until this sheet goes: another composer's sheet may come up at once where it was.
    std::shared_ptr<ActionSheet> sheet;
    hands_.onMain([&] { sheet = ControllerTestDriver::visibleSheet(); });
    if (!hands_.clickUntil([&] { return sheetButton(answer, sheet); }, [&] { return !sheet || !sheet->isVisible(); }))
      return fail("\"" + answer + "\" could not be chosen"), false;
    // A draft is stored before its composer closes.
    if (answer != "Cancel" && !hands_.waitFor([&] { return ended_ || openComposers().size() < open; }, 60))
      return fail("the composer stayed after \"" + answer + "\""), false;
    child_.report(who + " answered " + answer + " of " + titles + "; " + state());
    return true;
  }

  // Home's newest row by the parent's author, its pane shown by a click, and the pane's strip button with
  // `tag` (1 reply, 4 direct message): the composer that opens.
  std::shared_ptr<ComposeView> fromPane(int tag) {
    const std::string author = environment("VELTRIN_E2E_AUTHOR");
    Point row{-1, -1};
    std::shared_ptr<MyStatus> status;
    hands_.waitFor([&] {
      auto& list = child_.delegate().statuses();
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->screenname().text() != author) continue;
        status = list[i];
        auto& table = *home().tableView;
        table.scrollToRow(platform::ui::IndexPath::forRow(int(i), 0), platform::ui::TableView::ScrollPosition::Middle, false);
        Rect cell = table.convertRectToView(table.rectForRow(platform::ui::IndexPath::forRow(int(i), 0)), nullptr);
        if (table.window()) cell = cell.offsetBy(table.window()->frame().minX(), table.window()->frame().minY());
        row = middle(cell);
        return true;
      }
      return false;
    }, 60);
    if (!status) return nullptr;
    if (!hands_.clickUntil([&] { return row; }, [&] { return home().activeStatus == status; })) return nullptr;
    auto stripButton = [&] {
      auto strip = home().topView->viewWithTag(22);
      auto button = strip ? strip->viewWithTag(tag) : nullptr;
      return button ? middle(WindowDriver::onScreen(*button)) : Point{-1, -1};
    };
    std::shared_ptr<ComposeView> composer;
    auto opened = [&] {
      composer = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
      return composer && composer->isViewLoaded() && composer->view()->window();
    };
    return hands_.clickUntil(stripButton, opened) ? composer : nullptr;
  }

  // The desktop's file chooser answers the photo button with the parent's picture.
  bool attachPhoto(ComposeView& composer) {
    auto answered = std::make_shared<bool>(false);
    const std::string path = environment("VELTRIN_E2E_PICTURE");
    hands_.onMain([&] {
      platform::display::DesktopPickers::install();
      platform::display::DesktopPickers::setChooser(
          [answered, path](platform::display::DesktopPickers::Kind, std::function<void(std::optional<std::string>)> done) {
            done(path);
            *answered = true;
          });
      composer.showImageOptions();
    });
    bool picked = hands_.waitFor([&] { return *answered && ComposeAppServices::getDelegate()->attachedImages().size() == 1; }, 60);
    hands_.onMain([&] {
      platform::display::DesktopPickers::setChooser({});
      ControllerTestDriver::dismissPopoverByTappingOutside();
    });
    return picked;
  }
};

[[maybe_unused]] const bool windowCloseScenariosRegistered = WindowScript::add<ClosingTheWindow>("close-window-with-text") &&
                                                              WindowScript::add<ClosingDuringASend>("close-window-during-send");

}  // namespace
}  // namespace veltrin::endtoend
