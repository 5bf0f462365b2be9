// The children that look at a timeline's pane after an account change, after a restart and after the window
// was resized through portrait, on a real window in landscape with the split view, as a person gets there: a
// row tapped, the accounts button, the other account's row; the program started again on the tab it was left
// on; the window's edge dragged. Each tells whether every part of the pane (the page the engine holds, the
// header, the avatar) names one status, the new list's first, and on Home whether the delete button and its
// sheet delete that status, or its Reply replies to it.
#include <algorithm>
#include <tuple>

#include "Classes/compose/ComposeView.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/variants/FavoritesView.h"
#include "Classes/variants/MentionsView.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/PlainWords.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::IndexPath;
using platform::ui::TestDriver;
using testing::ControlFinder;
using testing::plainWords;

class PaneByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  // Home, Favourites and Mentions in turn: a row other than the first tapped, the account changed.
  int switchOnEachTab() {
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    int mentions = -1, favourites = -1;
    hands_.onMain([&] {
      for (int i = 0; i < 6; ++i) {
        if (dynamic_cast<MentionsView*>(child_.delegate().tabScreen(i))) mentions = i;
        if (dynamic_cast<FavoritesView*>(child_.delegate().tabScreen(i))) favourites = i;
      }
    });
    if (mentions < 0 || favourites < 0) return fail("no mentions or favourites tab");
    // Each account's lists are kept once fetched: the first's now, the other's after the first switch.
    if (!filled(0, 2) || !selectTab(mentions) || !filled(mentions, 2) || !selectTab(favourites) ||
        !filled(favourites, 2) || !selectTab(0))
      return fail("the lists of " + active() + " did not fill");

    std::uint64_t shownID = 0;
    const std::string home = switchAndLook(0, &shownID);
    child_.report("home " + home + " " + std::to_string(shownID));
    child_.report("home delete " + deleteShown(shownID));
    if (!selectTab(mentions) || !filled(mentions, 2) || !selectTab(favourites) || !filled(favourites, 2))
      return fail("the lists of " + active() + " did not fill");
    child_.report("favourites " + switchAndLook(favourites, &shownID));
    if (!selectTab(mentions)) return fail("the mentions tab was not selected");
    child_.report("mentions " + switchAndLook(mentions, &shownID));
    return 0;
  }

  // The window dragged through portrait and back: the pane beside the list comes back whole, naming the
  // list's first status (none was chosen), and its Reply replies to that status.
  int lookAfterResize() {
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    if (!filled(0, 2)) return fail("the home list did not fill");
    std::shared_ptr<MyStatus> first;
    hands_.onMain([&] { first = screen(0).shownList().front(); });
    for (auto [width, height, orientation] : {std::tuple{400, 560, 1}, std::tuple{1024, 768, 3}}) {
      hands_.resize(width, height);
      if (!hands_.waitFor([&, wanted = orientation] { return platform::ui::Device::current().orientation() == wanted; }, 30))
        return fail("resizing to " + std::to_string(width) + "x" + std::to_string(height) + " did not turn the device");
    }
    child_.report("pane " + paneAgrees(screen(0), first));
    child_.report("reply " + replyFromPane(screen(0), *first));
    return 0;
  }

  // Started again on the tab left selected: its pane shows whole (its page included) or not at all.
  int lookAfterRestart() {
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    int tab = -1;
    hands_.onMain([&] { tab = child_.delegate().tabBarController()->selectedIndex(); });
    TimeLineView* screen = nullptr;
    hands_.onMain([&] { screen = dynamic_cast<TimeLineView*>(child_.delegate().tabScreen(tab)); });
    if (!screen) return fail("the program came back on tab " + std::to_string(tab) + ", not a timeline");
    bool mentions = false;
    hands_.onMain([&] { mentions = dynamic_cast<MentionsView*>(screen) != nullptr; });
    child_.report(std::string("restarted on ") + (mentions ? "mentions" : "tab " + std::to_string(tab)));
    child_.report("pane " + paneAgrees(*screen, nullptr));
    if (!selectTab(0) || !filled(0, 1)) return fail("the home list did not show");
    child_.report("browser " + openUnreachableWebAddress());
    return 0;
  }

 private:
  std::string active() { return child_.delegate().activeUsername().value_or(""); }
  TimeLineView& screen(int tab) { return dynamic_cast<TimeLineView&>(*child_.delegate().tabScreen(tab)); }

  bool selectTab(int index) { return selectTabByHand(child_, hands_, index); }

  // The tab's list holds `rows` rows or more and its request has ended.
  bool filled(int tab, int rows) {
    return hands_.waitFor([&] {
      TimeLineView& s = screen(tab);
      return s.isViewLoaded() && !s.twitterClient && s.tableView->numberOfRowsInSection(0) >= rows;
    }, 120);
  }

  std::string other() {
    for (const auto& account : child_.delegate().accountsInfo())
      if (account->username().text() != active()) return account->username().text();
    return {};
  }

  // Taps row 1, then switches to the other account through the accounts button; what the pane shows then.
  std::string switchAndLook(int tab, std::uint64_t* shownID) {
    TimeLineView* s = nullptr;
    hands_.onMain([&] {
      s = &screen(tab);
      TestDriver::selectRow(*s->tableView, IndexPath::forRow(1, 0));
    });
    std::string before = paneAgrees(*s, nullptr);
    if (before != "agrees") return "row 1 did not show in the pane: " + before;

    const std::string to = other();
    std::shared_ptr<AccountsViewController> accounts;
    hands_.onMain([&] { TestDriver::tap(*s->accountsButton); });
    if (!hands_.waitFor([&] { return (accounts = std::dynamic_pointer_cast<AccountsViewController>(s->modalViewController())) &&
                                     accounts->isViewLoaded(); }, 30))
      return "the accounts button opened no accounts screen";
    hands_.onMain([&] {
      auto& all = child_.delegate().accountsInfo();
      for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->username().text() == to) TestDriver::selectRow(*accounts->tableView(), IndexPath::forRow(int(i), 0));
    });
    auto& shell = child_.delegate();
    if (!hands_.waitFor([&] { return !s->modalViewController() && active() == to && !shell.accountSwitchLoading(); }, 60))
      return "the switch to " + to + " did not end";
    // The pane's status is the new list's first at the switch (a later fetch may put newer rows above it).
    std::shared_ptr<MyStatus> first;
    hands_.onMain([&] {
      auto& list = s->shownList();
      if (!list.empty()) first = list.front();
    });
    if (!first) return "the list of " + to + " is empty";
    *shownID = first->ID();
    return paneAgrees(*s, first);
  }

  // "agrees" when the pane's page (as the engine holds it), header and avatar all name its status (which
  // must be `expected` when given) within a bounded wait; else what each shows.
  std::string paneAgrees(TimeLineView& s, const std::shared_ptr<MyStatus>& expected) {
    std::string page, header, status, avatar;
    auto agrees = [&] {
      auto shown = s.activeStatus;
      if (s.topView->isHidden()) {
        // A pane not shown shows nothing of a status.
        status = "pane hidden";
        return !expected;
      }
      if (!shown) return false;
      status = std::to_string(shown->ID()) + " \"" + shown->tweetText().text() + "\"";
      if (expected && shown != expected && shown->ID() != expected->ID()) return false;
      header = s.fullName->text();
      page = s.tweetContent->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''");
      const auto words = plainWords(shown->tweetText().text());
      bool pageShows = !page.empty();
      for (const auto& word : words) pageShows = pageShows && page.find(word) != std::string::npos;
      auto image = s.profileButton->imageForState(platform::ui::Button::Normal);
      auto& store = child_.delegate().imageStore();
      auto kept = store.find(shown->pImageURL().text());
      avatar = image.isNull() ? "none" : image.bundleName().empty() ? "loaded" : image.bundleName();
      bool avatarShows = kept != store.end() && kept->second && image.pixelWidth() == kept->second->pixelWidth() &&
                         image.bundleName() != "pBack2.png";
      return pageShows && header == shown->name().text() && avatarShows;
    };
    if (hands_.waitFor(agrees, 60)) return "agrees";
    return "status " + status + " header \"" + header + "\" avatar " + avatar + " page \"" + page + "\"";
  }

  // A click on the pane's Reply (and on the sheet's "Reply" when the status names others): what the
  // composer that opens replies to.
  std::string replyFromPane(TimeLineView& s, const MyStatus& expected) {
    auto opened = [&] { return s.modalViewController() || !platform::ui::ActionSheet::visibleSheets().empty(); };
    auto stripButton = [&](int tag) {
      auto strip = s.topView->viewWithTag(22);
      auto button = strip ? strip->viewWithTag(tag) : nullptr;
      if (!button) return platform::ui::Point{-1, -1};
      auto frame = button->convertRectToView(button->bounds(), nullptr);
      return platform::ui::Point{frame.midX(), frame.midY()};
    };
    if (!hands_.clickUntil([&] { return stripButton(1); }, opened)) return "Reply opened nothing";
    bool sheet = false;
    hands_.onMain([&] { sheet = !s.modalViewController(); });
    if (sheet && !hands_.clickUntil(
                     [&] {
                       auto sheets = platform::ui::ActionSheet::visibleSheets();
                       if (sheets.empty()) return platform::ui::Point{-1, -1};
                       auto parts = platform::display::ChromeLayout::actionSheet(*sheets.back());
                       if (parts.buttons.size() < 2) return platform::ui::Point{-1, -1};
                       auto button = sheets.back()->convertRectToView(parts.buttons[1], nullptr);
                       return platform::ui::Point{button.midX(), button.midY()};
                     },
                     [&] { return s.modalViewController() != nullptr; }))
      return "the reply sheet's Reply opened nothing";
    std::string line;
    if (!hands_.waitFor([&] {
          auto composer = std::dynamic_pointer_cast<ComposeView>(s.modalViewController());
          if (!composer || !composer->isViewLoaded()) return false;
          line = composer->inReplyToText()->text();
          return !line.empty();
        }, 30))
      return "no composer replying to anything";
    hands_.onMain([&] { s.dismissModalViewControllerAnimated(false); });
    const std::string wanted = "In reply to @" + expected.screenname().text() + ": " + expected.tweetText().text();
    return line == wanted ? "to the status shown" : "\"" + line + "\"";
  }

  // The pane's delete button and the sheet's "Delete": the status gone must be the one shown.
  std::string deleteShown(std::uint64_t shownID) {
    TimeLineView& s = screen(0);
    bool tapped = false;
    hands_.onMain([&] {
      auto strip = s.topView->viewWithTag(22);
      auto trash = strip ? strip->viewWithTagAs<platform::ui::Button>(7) : nullptr;
      tapped = trash && trash->isEnabled() && ControlFinder::all(*strip, ControlFinder::Query::withTag(7)).front().tap();
    });
    if (!tapped) return "the delete button was not enabled";
    bool confirmed = false;
    hands_.waitFor([&] {
      auto* window = platform::ui::Application::shared().keyWindow();
      return window && (confirmed = ControlFinder::byTitle(*window, "Delete").tap());
    }, 20);
    if (!confirmed) return "no Delete on the sheet";
    std::string gone;
    if (!hands_.waitFor([&] {
          if (s.twitterClient) return false;
          auto& list = child_.delegate().statuses();
          return std::none_of(list.begin(), list.end(), [&](const auto& status) { return status->ID() == shownID; });
        }, 60))
      return "the status shown (" + std::to_string(shownID) + ") is still listed";
    return "the status shown";
  }

  // Home's row of the active account's own status, its web address button in the pane, and the browser
  // on an address nothing answers: the notice shows over the browser's page, on the X screen.
  std::string openUnreachableWebAddress() {
    TimeLineView& home = screen(0);
    bool shown = false;
    hands_.onMain([&] {
      auto& list = child_.delegate().statuses();
      for (std::size_t i = 0; i < list.size() && !shown; ++i)
        if (list[i]->isFave() != -1 && list[i]->screenname().text() == active()) {
          TestDriver::selectRow(*home.tableView, IndexPath::forRow(int(i), 0));
          shown = home.userURL->isEnabled();
        }
    });
    if (!shown) return "no own status with a web address";
    // The notice stays a second, which a loaded machine may take to draw a frame. A timer of the run
    // loop's looks for it more often than that (due before the one that hides it, it fires first); once it
    // is up, the run loop (and the hiding timer) waits while the window draws, until the X screen shows it.
    struct Seen {
      std::string notice;
      bool drawn = false;
    };
    auto seen = std::make_shared<Seen>();
    std::string address;
    std::shared_ptr<platform::foundation::Timer> watch;
    hands_.onMain([&] {
      address = home.userURL->titleForState(platform::ui::Button::Normal);
      watch = platform::foundation::Timer::schedule(0.05, true, [this, seen](platform::foundation::Timer& timer) {
        std::string now = child_.noticeText();
        if (now.empty()) return;
        timer.invalidate();
        seen->notice = now;
        seen->drawn = hands_.drawnWhileHeld({512, 384}, 4, 4, [](const std::vector<std::uint32_t>& pixels) {
          for (std::uint32_t pixel : pixels)
            if (((pixel >> 16) & 0xFF) < 0xC0 || ((pixel >> 8) & 0xFF) < 0xC0 || (pixel & 0xFF) < 0xC0) return true;
          return false;
        }, 30);
      });
      TestDriver::tap(*home.userURL);
    });
    std::string notice;
    bool drawn = false;
    hands_.waitFor([&] {
      notice = seen->notice;
      drawn = seen->drawn;
      return !notice.empty();
    }, 60);
    hands_.onMain([&] { watch->invalidate(); });
    if (notice.empty()) return "no notice for " + address;
    return "notice " + notice + (drawn ? " drawn" : " not on the screen");
  }
};

// Headless, on the tab the settings left selected: its mentions fetched and kept, for the next start.
int keepMentions(ScenarioChild& child) {
  auto* mentions = dynamic_cast<MentionsView*>(child.delegate().tabScreen(child.delegate().tabBarController()->selectedIndex()));
  if (!mentions) {
    child.report("failed: the program did not start on its mentions");
    return 1;
  }
  bool kept = child.runUntil([&] {
    return mentions->isViewLoaded() && !mentions->twitterClient && mentions->tableView->numberOfRowsInSection(0) > 0;
  });
  child.report(kept ? "kept mentions" : "failed: no mentions came");
  return kept ? 0 : 1;
}

[[maybe_unused]] const bool paneScenariosRegistered = [] {
  ScenarioChild::add("mentions-kept", keepMentions);
  WindowScript::add("pane-switch-on-each-tab", &PaneByHand::switchOnEachTab);
  WindowScript::add("pane-after-restart", &PaneByHand::lookAfterRestart);
  WindowScript::add("pane-after-resize", &PaneByHand::lookAfterResize);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
