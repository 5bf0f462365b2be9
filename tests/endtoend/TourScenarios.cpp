// The child that tours the real window as a new user would: it taps a home row and waits for the status's
// text in the pane, closes the pane, turns to landscape (the split view), opens and closes the settings,
// writes in the composer and saves it as a draft from its close sheet, opens the own profile and a message
// conversation. Every click and key goes through the X server; after each step the window's pixels are
// compared with the program's own headless rendering of the same moment.
#include <sstream>

#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/MessagesViewController.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "Classes/timeline/TimeLineView.h"
#include "TabBarByHand.h"
#include "ScreenAgreement.h"
#include "WindowScript.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }

class TourByHand : public WindowScript {
 public:
  TourByHand(ScenarioChild& child, WindowDriver& hands)
      : WindowScript(child, hands, Failures::WithOutline), agreement_(hands) {}

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    // The tour starts upright, as the device is held at first.
    if (isLandscape(orientation()) && !turn()) return fail("Ctrl+R did not turn the device upright");
    return readARow() || closePane() || turnToLandscape() || openSettings() || writeADraft() || openProfile() ||
                   openConversation()
               ? 1
               : 0;
  }

 private:
  // Reports how the window agrees with the headless rendering of what shows now.
  void compare(const std::string& screen) {
    std::string detail;
    double share = agreement_.awaitSame(&detail);
    child_.report("screen " + screen + " " + (share >= ScreenAgreement::kSameScreen ? "same" : "differs") + " (" +
                  detail + ")");
  }

  int orientation() {
    int now = 0;
    hands_.onMain([&] { now = platform::ui::Application::shared().statusBarOrientation(); });
    return now;
  }

  bool turn() {
    int before = orientation();
    hands_.keys({"ctrl+r"});
    return hands_.waitFor([&] { return platform::ui::Application::shared().statusBarOrientation() != before; }, 20);
  }

  int readARow() {
    std::string text;
    auto chosen = [&] {
      auto& list = home().shownList();
      if (list.empty() || home().activeStatus != list.front() || !home().tweetContent) return false;
      text = home().tweetContent->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''");
      // The page holds the status's words once the engine has loaded it.
      std::string firstWord = list.front()->tweetText().text().substr(0, list.front()->tweetText().text().find(' '));
      return !firstWord.empty() && text.find(firstWord) != std::string::npos;
    };
    auto row = [&] {
      auto& table = *home().tableView;
      // Between the avatar and the name, clear of links.
      Rect cell = WindowDriver::onScreen(table, table.rectForRow(platform::ui::IndexPath::forRow(0, 0)));
      return Point{cell.minX() + 96, cell.minY() + 30};
    };
    // The engine's first page waits for its processes to start.
    if (!hands_.clickUntil(row, [&] { return home().activeStatus != nullptr; }) || !hands_.waitFor(chosen, 60))
      return fail("the first home row's status did not show in the pane (page text: " + text + ")");
    child_.report("row shown");
    compare("home-chosen");
    return 0;
  }

  int closePane() {
    auto closed = [&] { return !home().sliden && home().tableView->frame().minY() < 100; };
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(*home().hideTopViewButton, home().hideTopViewButton->bounds())); }, closed))
      return fail("the pane's hide button left the pane open");
    child_.report("pane closed");
    compare("home");
    return 0;
  }

  int turnToLandscape() {
    if (!turn() || !isLandscape(orientation())) return fail("Ctrl+R did not turn to landscape");
    // The split view: the list beside the pane.
    auto split = [&] {
      Rect list = home().tableView->frame(), pane = home().topView->frame();
      return list.size.width > 0 && pane.minX() >= list.maxX() && !home().topView->isHidden();
    };
    if (!hands_.waitFor(split, 20)) return fail("landscape shows no split view");
    child_.report("landscape split");
    compare("home-landscape");
    return 0;
  }

  int openSettings() {
    auto shown = [] { return !platform::ui::Popover::visiblePopovers().empty(); };
    if (!hands_.clickUntil([&] { return barItem(home().settingsButton); }, shown)) return fail("the settings button opened nothing");
    child_.report("settings open");
    compare("settings");
    // Its button again closes it.
    if (!hands_.clickUntil([&] { return barItem(home().settingsButton); }, [&] { return !shown(); }))
      return fail("the settings stayed open");
    child_.report("settings closed");
    return 0;
  }

  int writeADraft() {
    std::shared_ptr<ComposeView> composer;
    auto opened = [&] { return (composer = std::dynamic_pointer_cast<ComposeView>(home().modalViewController())) != nullptr; };
    if (!hands_.clickUntil([&] { return barItem(home().newTweetButton); }, opened)) return fail("the new tweet button opened nothing");
    std::size_t draftsBefore = drafts();
    const std::string words = "A tour of the window";
    auto typed = [&] { return composer->TweetText()->text() == words; };
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(*composer->TweetText(), composer->TweetText()->bounds())); },
                    [&] { return composer->TweetText()->isFirstResponder(); }))
      return fail("the composer's text did not take the keyboard");
    hands_.type(words);
    if (!hands_.waitFor(typed, 30)) return fail("the typed words did not reach the composer");
    child_.report("composer typed");
    compare("composer");
    auto sheet = [] { return !platform::ui::ActionSheet::visibleSheets().empty(); };
    if (!hands_.clickUntil([&] { return barItem(composer->closeButton()); }, sheet)) return fail("the close button showed no sheet");
    compare("composer-close-sheet");
    // The draft is stored on a worker and the composer closes on its answer.
    if (!hands_.clickUntil([] { return titled("Save as Draft"); }, [&] { return home().modalViewController() == nullptr; }))
      return fail("Save as Draft left the composer open");
    child_.report("draft saved " + std::to_string(drafts() - draftsBefore));
    return 0;
  }

  std::size_t drafts() {
    std::size_t count = 0;
    hands_.onMain([&] {
      count = child_.delegate().dbHandler()->getDraftsForAccount(child_.delegate().activeUsername().value_or("")).size();
    });
    return count;
  }

  int openProfile() {
    auto opened = [&] { return home().modalViewController() != nullptr; };
    if (!hands_.clickUntil([&] { return barItem(home().myprofileButton); }, opened)) return fail("the profile button opened nothing");
    child_.report("profile open");
    compare("own-profile");
    if (!hands_.clickUntil([] { return titled("Close"); }, [&] { return !opened(); })) return fail("the profile's Close left it open");
    child_.report("profile closed");
    return 0;
  }

  int openConversation() {
    if (!selectTabByHand(child_, hands_, 2)) return fail("the messages tab was not selected");
    auto* messages = dynamic_cast<MessagesViewController*>(child_.delegate().tabScreen(2));
    if (!messages) return fail("no messages screen");
    if (!hands_.waitFor([&] { return messages->tableView()->numberOfRowsInSection(0) > 0; }, 60))
      return fail("the messages list stayed empty");
    auto row = [&] { return middle(WindowDriver::onScreen(*messages->tableView(), messages->tableView()->rectForRow({0, 0}))); };
    if (!hands_.clickUntil(row, [&] { return std::dynamic_pointer_cast<ConversationViewController>(topScreen()) != nullptr; }))
      return fail("the first conversation did not open");
    child_.report("conversation open");
    compare("conversation");
    return 0;
  }

  ScreenAgreement agreement_;
};

[[maybe_unused]] const bool tourScenariosRegistered = WindowScript::add<TourByHand>("tour-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
