// The child that opens the browser from links in statuses on a real window, the program's web pages set up
// as the program sets them up (a page prepared once the window is idle). For each link of the table it
// clicks the link in its row as a person would, waits for the browser's load to end, and tells what the
// toolbar's reload slot shows, which notices came up, the title line and the page's own text; then it
// clicks Reload and tells the same again, and closes the browser with its Done item. Another run leaves the
// browser with Esc, the keyboard wherever a person put it.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrowserLinks.h"
#include "Classes/services/WebViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/SMTextView.h"
#include "Classes/timeline/TimeLineView.h"
#include "ScenarioChild.h"
#include "WindowDriver.h"
#include "WindowScript.h"
#include "platform/display/DesktopOpener.h"
#include "platform/display/WebModule.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "support/LinkSchemeCases.h"
#include "support/ProcessTree.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::BarButtonItem;
using platform::ui::IndexPath;
using platform::ui::Point;
using platform::ui::Rect;

// A load that nothing holds ends in well under a second; this bound only tells one that ends from one that
// never does, with every core busy (and keeps the child from falling silent for the parent's limit).
constexpr double kLoadSeconds = 90;
// The window prepares its page once idle after its first frame: on a cold machine (no font or engine
// caches yet) with the whole suite running, the engine's first process takes long to start.
constexpr double kPagesReadySeconds = 240;
// The background of the page the Esc scenario opens, which nothing else on the screen shows.
constexpr std::uint32_t kEscapePageColour = 0x7F00FF;

// Every notice that comes up while it runs, in order, each with whether the X screen showed it. A notice
// stays up a second, so the notice panel is looked at on each of the run loop's turns (a timer due before
// the one that hides it fires first); once one is up, `drawn` (run there) says whether the window shows it.
class NoticeLog {
 public:
  NoticeLog(ScenarioChild& child, std::function<bool()> drawn) : child_(child), drawn_(std::move(drawn)) {}

  // Main thread only, as are the notices. A log started again stops looking on its earlier timer.
  void start() {
    stop();
    seen.clear();
    shown_ = child_.noticeText();
    timer_ = platform::foundation::Timer::schedule(0.05, true, [this](platform::foundation::Timer&) { look(); });
  }
  void stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
  }
  // Whether some notice came up since start (main thread).
  bool any() {
    look();
    return !seen.empty();
  }
  std::string describe() {
    look();
    std::string text;
    for (const auto& notice : seen) text += (text.empty() ? "" : " + ") + notice;
    return text.empty() ? "none" : text;
  }

  std::vector<std::string> seen;

 private:
  void look() {
    std::string now = child_.noticeText();
    if (!now.empty() && now != shown_) seen.push_back(drawn_() ? now : now + " (not on the screen)");
    shown_ = now;
  }

  ScenarioChild& child_;
  std::function<bool()> drawn_;
  std::string shown_;
  std::shared_ptr<platform::foundation::Timer> timer_;
};

// Ends (SIGKILL) every web engine process this program started, whichever page it shows, as a crash would;
// how many there were.
int endWebProcesses() {
  int ended = 0;
  for (pid_t pid : testing::ProcessTree::descendantsNamed(::getpid(), testing::ProcessTree::kWebProcess))
    if (::kill(pid, SIGKILL) == 0) ++ended;
  return ended;
}

// An alert read off the X screen as every window script reads one.
class AlertReader : public WindowScript {
 public:
  using WindowScript::WindowScript;
  bool read(const platform::ui::AlertView& alert) { return readAlert(alert); }
};

class BrowserByHand {
 public:
  // `pagesReady` turns true (on the main thread) once the window has prepared its web page.
  BrowserByHand(ScenarioChild& child, WindowDriver& hands, std::shared_ptr<bool> pagesReady)
      : child_(child), hands_(hands), pagesReady_(std::move(pagesReady)), notices_(child, [this] { return noticeDrawn(); }) {}

  int run() {
    const char* standIn = std::getenv("VELTRIN_SERVICE_HOST");
    const auto links = browserLinks(standIn ? standIn : "");
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    if (!hands_.waitFor([&] { return *pagesReady_; }, kPagesReadySeconds)) return fail("no web page was prepared");
    GtkWidget* prepared = nullptr;
    hands_.onMain([&] { prepared = platform::display::WebModule::preparedWidget(); });
    child_.report("pages ready");
    if (!hands_.waitFor([&] { return rowOf(links.back().address) >= 0; }, 50)) return fail("the home list lacks the links");

    for (std::size_t i = 0; i < links.size(); ++i) {
      const std::string name = "link " + std::to_string(i);
      if (!open(links[i].address)) return fail(name + " opened no browser");
      child_.report(name + " opened: " + outcome(true));
      if (i == 0) {
        bool onPrepared = false;
        hands_.onMain([&] {
          auto* browser = this->browser();
          onPrepared = browser && platform::display::WebModule::widgetOf(browser->webView->engine()) == prepared;
        });
        child_.report(std::string("first browser ") + (onPrepared ? "on the prepared page" : "on a page of its own"));
      }
      if (!reload()) return fail(name + ": Reload was not taken");
      child_.report(name + " reloaded: " + outcome(true));
      if (!close()) return fail(name + ": the browser did not close");
    }
    hands_.onMain([&] { notices_.stop(); });
    return 0;
  }

  // The web address of the newest status's author, tapped in Home's pane beside it: the browser's load ends,
  // then its Reload's, each told with whether the web view was given anything to load.
  int runWebAddress() {
    if (!hands_.findWindow()) return fail("the window did not show");
    if (!hands_.waitFor([&] { return *pagesReady_; }, kPagesReadySeconds)) return fail("no web page was prepared");
    auto button = [&]() -> platform::ui::Button* {
      auto* screen = home();
      return screen && screen->userURL && screen->userURL->isEnabled() && screen->userURL->window() ? screen->userURL.get()
                                                                                                    : nullptr;
    };
    // Selecting the row of the person's own status only sets the scene: the tap under test is the person's on
    // the web address.
    bool shown = hands_.waitFor([&] {
      auto* screen = home();
      if (!screen || !screen->tableView) return false;
      const std::string own = child_.delegate().activeUsername().value_or("");
      auto& list = child_.delegate().statuses();
      for (std::size_t row = 0; row < list.size(); ++row)
        if (list[row]->isFave() != -1 && list[row]->screenname().text() == own) {
          platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(int(row), 0));
          return button() != nullptr;
        }
      return false;
    }, 60);
    if (!shown) return fail("the pane shows no web address");
    std::string address;
    hands_.onMain([&] {
      address = button()->titleForState(platform::ui::Button::Normal);
      notices_.start();
    });
    child_.report("web address " + address);
    auto onScreen = [&] {
      auto* shownButton = button();
      if (!shownButton) return Point{-1, -1};
      Rect frame = WindowDriver::onScreen(*shownButton);
      return Point{frame.midX(), frame.midY()};
    };
    if (!hands_.clickUntil(onScreen, [&] { return browser() != nullptr || !alertUp().empty(); }))
      return fail("the web address opened nothing");
    // An address of a scheme the program does not open is told, and nothing opens.
    if (const std::string told = alertShown(); !told.empty()) {
      bool browserToo = false;
      hands_.onMain([&] { browserToo = browser() != nullptr; });
      const bool read = readAndCloseAlert();
      hands_.onMain([&] { notices_.stop(); });
      child_.report("opened: " + told + (read ? "" : " (not read on the screen)") + (browserToo ? ", and a browser" : ""));
      return read ? 0 : 1;
    }
    child_.report("opened: " + outcome(true) + ", " + givenToTheView());
    if (!reload()) return fail("Reload was not taken");
    child_.report("reloaded: " + outcome(true) + ", " + givenToTheView());
    if (!close()) return fail("the browser did not close");
    return 0;
  }

  // Each link of the scheme table, clicked in its Home row as a person clicks it: what shows is told (the
  // browser's title line once its load has ended, or the alert drawn on the screen), with what the program
  // handed to the desktop; each is closed before the next.
  int runSchemes() {
    const char* standIn = std::getenv("VELTRIN_SERVICE_HOST");
    const auto cases = testing::linkSchemeCases(standIn ? standIn : "");
    if (!hands_.findWindow()) return fail("the window did not show");
    if (!hands_.waitFor([&] { return *pagesReady_; }, kPagesReadySeconds)) return fail("no web page was prepared");
    if (!hands_.waitFor([&] { return rowOf(cases.back().link) >= 0; }, 50)) return fail("the home list lacks the links");
    // Addresses go to the desktop as the program hands them over.
    hands_.onMain([] { platform::display::DesktopOpener::install(); });
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& c = cases[i];
      std::size_t handedBefore = 0;
      hands_.onMain([&] { handedBefore = platform::ui::Application::shared().openedURLs().size(); });
      // A different point of the link each time: two clicks in one place would be a double-click.
      const std::size_t index = 2 + (i % 3) * 2;
      auto shown = [&] { return browser() != nullptr || !alertUp().empty() || !handedSince(handedBefore).empty(); };
      if (!open(c.link, shown, index)) return fail(std::string(c.name) + " opened nothing");
      child_.report(std::string("scheme ") + c.name + ": " + toldAndClosed(c.name) + ", handed to the desktop: " + handedOf(handedBefore));
    }
    return runSchemesInThePane(cases);
  }

  // The same links clicked in Home's pane, each once its row is picked and the pane's page shows its status:
  // a page carries no link of a scheme that opens nothing, so those are only text there.
  int runSchemesInThePane(const std::vector<testing::LinkSchemeCase>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& c = cases[i];
      // Picking the row only sets the scene: the click under test is the person's on the page's link.
      const std::string anchor = "Array.from(document.querySelectorAll('a')).find(function (a) { return a.textContent === '" +
                                 c.link + "'; })";
      bool shows = false;
      hands_.onMain([&] {
        const int row = rowOf(c.link);
        if (row >= 0) platform::ui::TestDriver::selectRow(*home()->tableView, IndexPath::forRow(row, 0));
      });
      shows = hands_.waitFor([&] {
        auto* screen = home();
        return screen && screen->tweetContent && screen->tweetContent->window() && !screen->tweetContent->isLoading() &&
               screen->tweetContent->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''")
                       .find(c.link) != std::string::npos;
      }, 60);
      if (!shows) return fail(std::string("the pane does not show the status of ") + c.name);
      bool linked = false;
      hands_.onMain([&] {
        linked = home()->tweetContent->stringByEvaluatingJavaScriptFromString(anchor + " ? 'yes' : ''") == "yes";
      });
      if (!linked) {
        child_.report(std::string("pane scheme ") + c.name + ": no link in the page");
        continue;
      }
      std::size_t handedBefore = 0;
      hands_.onMain([&] {
        handedBefore = platform::ui::Application::shared().openedURLs().size();
        notices_.start();
      });
      // A different point of the link each time: two clicks in one place would be a double-click.
      const double across = 0.2 + 0.2 * double(i % 4);
      auto where = [&] { return WindowScript::pageElementPoint(*home()->tweetContent, anchor, across); };
      auto shown = [&] { return browser() != nullptr || !alertUp().empty() || !handedSince(handedBefore).empty(); };
      if (!hands_.clickUntil(where, shown)) return fail(std::string("the pane's ") + c.name + " link opened nothing");
      child_.report(std::string("pane scheme ") + c.name + ": " + toldAndClosed(c.name) + ", handed to the desktop: " +
                    handedOf(handedBefore));
    }
    hands_.onMain([&] { notices_.stop(); });
    return 0;
  }

  // What shows after a link's click (the browser once its load has ended, or the alert read off the screen),
  // closed again.
  std::string toldAndClosed(const std::string& name) {
    std::string told;
    bool browserShown = false;
    hands_.onMain([&] { browserShown = browser() != nullptr; });
    if (browserShown) {
      told = "browser, " + outcome(true);
      if (!close()) told += " (" + name + ": the browser did not close)";
    } else if (std::string alert = alertShown(); !alert.empty()) {
      told = alert + (readAndCloseAlert() ? "" : " (not read on the screen)");
    } else {
      told = "nothing shown";
    }
    hands_.onMain([&] { notices_.stop(); });
    return told;
  }
  std::string handedOf(std::size_t before) {
    std::string given;
    hands_.onMain([&] { given = handedSince(before); });
    return given;
  }

  // The web processes end twice: once while the window keeps its prepared page, which is made again and
  // taken over by the first browser; then while that browser's load is under way, which fails as the
  // browser tells failures, and its Reload loads the page in a new process.
  int runWhenWebProcessesEnd(const std::shared_ptr<std::vector<std::string>>& preparedLines) {
    const char* heldAddress = std::getenv("VELTRIN_HELD_PAGE");
    const std::string address = heldAddress ? heldAddress : "";
    if (!hands_.findWindow()) return fail("the window did not show");
    if (!hands_.waitFor([&] { return *pagesReady_; }, kPagesReadySeconds)) return fail("no web page was prepared");
    child_.report("pages ready");
    if (endWebProcesses() == 0) return fail("no web process to end");
    std::string told;
    if (!hands_.waitFor([&] { return !preparedLines->empty() && !(told = preparedLines->front()).empty(); }, 60))
      return fail("the prepared page was not made again");
    child_.report(told);
    GtkWidget* prepared = nullptr;
    hands_.onMain([&] { prepared = platform::display::WebModule::preparedWidget(); });
    if (!prepared) return fail("no prepared page after it was made again");
    if (!hands_.waitFor([&] { return rowOf(address) >= 0; }, kLoadSeconds)) return fail("the home list lacks the link");

    if (!open(address)) return fail("the link opened no browser");
    bool started = hands_.waitFor([&] {
      auto* shown = browser();
      return shown && shown->webView && shown->webView->isLoading() &&
             platform::ui::Application::shared().isNetworkActivityIndicatorVisible();
    }, kLoadSeconds);
    child_.report(std::string("opened: ") + (started ? "loading" : "not loading"));
    bool onPrepared = false;
    hands_.onMain([&] {
      auto* shown = browser();
      onPrepared = shown && platform::display::WebModule::widgetOf(shown->webView->engine()) == prepared;
    });
    child_.report(std::string("first browser ") + (onPrepared ? "on the prepared page" : "on a page of its own"));
    if (endWebProcesses() == 0) return fail("no web process under the browser");
    child_.report("process ended: " + outcome(false));
    if (!reload()) return fail("Reload was not taken");
    child_.report("reloaded: " + outcome(false));
    if (!close()) return fail("the browser did not close");
    return 0;
  }

  // The page at VELTRIN_ESCAPE_PAGE opened from its link again and again, the keyboard put each time where a
  // person puts it (the page's own field, the page's text, the title line drawn over it), then Esc: each time
  // the browser is gone from the X screen (the page's colour no longer shows where it lay).
  int runEscape() {
    const char* escapePage = std::getenv("VELTRIN_ESCAPE_PAGE");
    const std::string address = escapePage ? escapePage : "";
    if (!hands_.findWindow() || !hands_.focusWindow()) return fail("the window did not show or take the keyboard");
    if (!hands_.waitFor([&] { return *pagesReady_; }, kPagesReadySeconds)) return fail("no web page was prepared");
    if (!hands_.waitFor([&] { return rowOf(address) >= 0; }, 50)) return fail("the home list lacks the link");
    struct Place {
      const char* name;
      std::function<Point()> where;  // on the screen
      bool inPage;
    };
    const Place places[] = {
        {"the page's field", [&] { return pageElementMiddle("field"); }, true},
        {"the page's text", [&] { return pageElementMiddle("text"); }, true},
        {"the title line", [&] {
           auto* shown = browser();
           return shown && shown->titleLabel ? middle(WindowDriver::onScreen(*shown->titleLabel)) : Point{-1, -1};
         }, false},
    };
    for (const Place& place : places) {
      if (!open(address)) return fail("the link opened no browser");
      outcome(false);
      Point colourAt{-1, -1};
      hands_.onMain([&] {
        if (auto* shown = browser(); shown && shown->webView) {
          Rect frame = WindowDriver::onScreen(*shown->webView);
          colourAt = {frame.midX(), frame.maxY() - 60};
        }
      });
      Point inWindow;
      if (!hands_.windowPoint(colourAt, &inWindow)) return fail("the browser's page is not in the window");
      if (!hands_.waitForWindow([&] { return showsEscapePage(inWindow); }, kLoadSeconds))
        return fail("the X screen does not show the page");
      if (!hands_.clickUntil(place.where, [&] { return keyboardInPage() == place.inPage; }))
        return fail(std::string("the keyboard did not go to ") + place.name);
      hands_.keys({"Escape"});
      bool gone = hands_.waitFor([&] { return browser() == nullptr; }, 30) &&
                  hands_.waitForWindow([&] { return !showsEscapePage(inWindow); }, 30);
      child_.report(std::string("escape with the keyboard on ") + place.name + ": " +
                    (gone ? "the browser is gone from the screen" : "the browser stays"));
      if (!gone) return 1;
    }
    return 0;
  }

 private:
  static Point middle(const Rect& frame) { return {frame.midX(), frame.midY()}; }

  // Whether the X window shows the escape page's colour at a point of it (the script's thread).
  bool showsEscapePage(Point inWindow) {
    auto colours = hands_.pixels(inWindow, 6, 6);
    return !colours.empty() &&
           std::all_of(colours.begin(), colours.end(), [](std::uint32_t colour) { return colour == kEscapePageColour; });
  }

  // Main thread: whether the browser's page holds the keyboard.
  bool keyboardInPage() {
    auto* shown = browser();
    GtkWidget* page = shown && shown->webView ? platform::display::WebModule::widgetOf(shown->webView->engine()) : nullptr;
    GtkRoot* root = page ? gtk_widget_get_root(page) : nullptr;
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    return focus && (focus == page || gtk_widget_is_ancestor(focus, page));
  }

  // Main thread: the middle of an element of the browser's page on the screen; off the screen while the
  // page does not have it.
  Point pageElementMiddle(const std::string& id) {
    auto* shown = browser();
    if (!shown || !shown->webView) return {-1, -1};
    return WindowScript::pageElementMiddle(*shown->webView, id);
  }

  int fail(const std::string& why) {
    hands_.onMain([&] { notices_.stop(); });
    child_.report("failed: " + why);
    return 1;
  }

  // Main thread, with a notice up over the browser: whether the X screen shows the notice's dark panel in the
  // browser's middle (the page under it is white). The run loop, and the timer that hides the notice with it,
  // waits while the window draws its frames.
  bool noticeDrawn() {
    auto* shown = browser();
    if (!shown || !shown->view()) return false;
    Rect frame = WindowDriver::onScreen(*shown->view());
    return hands_.drawnWhileHeld({frame.midX(), frame.midY()}, 4, 4, [](const std::vector<std::uint32_t>& pixels) {
      for (std::uint32_t pixel : pixels)
        if (((pixel >> 16) & 0xFF) < 0xC0 || ((pixel >> 8) & 0xFF) < 0xC0 || (pixel & 0xFF) < 0xC0) return true;
      return false;
    }, 30);
  }

  // What the browser's web view was given to load.
  std::string givenToTheView() {
    std::string given = "nothing loaded";
    hands_.onMain([&] {
      auto* shown = browser();
      if (shown && shown->webView && shown->webView->request())
        given = "loaded " + shown->webView->request()->url().absoluteString();
    });
    return given;
  }

  // Main thread only.
  TimeLineView* home() { return dynamic_cast<TimeLineView*>(child_.delegate().tabScreen(0)); }
  // Presented over the tabs (a status's link) or over Home itself (the pane's web address).
  WebViewController* browser() {
    auto& tabs = child_.delegate().tabBarController();
    for (platform::ui::ViewController* presenter : {static_cast<platform::ui::ViewController*>(tabs.get()),
                                                   static_cast<platform::ui::ViewController*>(home())}) {
      for (auto screen = presenter ? presenter->modalViewController() : nullptr; screen; screen = screen->modalViewController())
        if (auto* found = dynamic_cast<WebViewController*>(screen.get())) return found;
    }
    return nullptr;
  }
  std::shared_ptr<BarButtonItem> toolbarItem(std::size_t slot) {
    auto* shown = browser();
    if (!shown || !shown->toolbar || shown->toolbar->items().size() <= slot) return nullptr;
    return shown->toolbar->items()[slot];
  }
  std::string reloadSlot() {
    auto item = toolbarItem(WebViewController::kReloadSlot);
    if (!item) return "none";
    if (item->systemItem() == BarButtonItem::SystemItem::Stop) return "Stop";
    return item->systemItem() == BarButtonItem::SystemItem::Refresh ? "Refresh" : "another item";
  }
  Point middleOnScreen(const std::shared_ptr<BarButtonItem>& item) {
    auto view = item ? item->itemView() : nullptr;
    if (!view || !view->window()) return {-1, -1};
    Rect frame = WindowDriver::onScreen(*view);
    return {frame.midX(), frame.midY()};
  }
  // The home row whose status starts with `address`; -1 when none.
  int rowOf(const std::string& address) {
    auto* screen = home();
    return screen ? homeRowStartingWith(*screen, address) : -1;
  }
  Point linkInRow(int row, std::size_t index = 4) {
    auto* screen = home();
    return screen ? linkInHomeRow(*screen, row, index) : Point{-1, -1};
  }

  // The link's row brought into the list's middle and its link clicked (at its `index`th letter) until
  // `shown` (by default, until the browser shows).
  bool open(const std::string& address, std::function<bool()> shown = {}, std::size_t index = 4) {
    if (!shown) shown = [&] { return browser() != nullptr; };
    int row = -1;
    hands_.onMain([&] {
      row = rowOf(address);
      if (row >= 0) home()->tableView->scrollToRow(IndexPath::forRow(row, 0), platform::ui::TableView::ScrollPosition::Middle, false);
    });
    if (row < 0 || !hands_.waitFor([&] { return linkInRow(row, index).x >= 0; }, 30)) return false;
    hands_.onMain([&] { notices_.start(); });
    return hands_.clickUntil([&] { return linkInRow(row, index); }, shown);
  }

  // Main thread: the message of the alert up; empty while none is.
  static std::string alertUp() {
    auto alerts = platform::ui::AlertView::visibleAlerts();
    return alerts.empty() ? std::string() : "alert " + alerts.back()->message();
  }
  std::string alertShown() {
    std::string message;
    hands_.onMain([&] { message = alertUp(); });
    return message;
  }
  // Main thread: what the program handed to the desktop after the first `before` addresses.
  static std::string handedSince(std::size_t before) {
    std::string given;
    const auto& all = platform::ui::Application::shared().openedURLs();
    for (std::size_t k = before; k < all.size(); ++k) given += all[k];
    return given;
  }
  // Reads the alert up off the X screen as a person does, then answers it with Return: false when the
  // window does not show it or it stays up.
  bool readAndCloseAlert() {
    std::shared_ptr<platform::ui::AlertView> alert;
    hands_.onMain([&] {
      auto alerts = platform::ui::AlertView::visibleAlerts();
      if (!alerts.empty()) alert = alerts.back();
    });
    if (!alert || !AlertReader(child_, hands_).read(*alert) || !hands_.focusWindow()) return false;
    hands_.keys({"Return"});
    return hands_.waitFor([&] { return !alert->isVisible(); }, 30);
  }

  // Clicks Reload (the reload slot once the load before it has ended) until the browser takes it.
  bool reload() {
    // A notice still up would take the next one's place.
    if (!hands_.waitFor([&] { return child_.noticeText().empty(); }, 30)) return false;
    std::shared_ptr<BarButtonItem> before;
    hands_.onMain([&] {
      before = toolbarItem(WebViewController::kReloadSlot);
      notices_.start();
    });
    return hands_.clickUntil([&] { return middleOnScreen(toolbarItem(WebViewController::kReloadSlot)); },
                             [&] { return toolbarItem(WebViewController::kReloadSlot) != before; });
  }

  // Once the browser's load has ended or not in time: the slot, the notices, the title line (with
  // `withTitle`) and the page's first line of text. The load is the web view's own, begun when the browser
  // came on screen or Reload was taken, and ended when the view no longer loads (the reload slot shows
  // Refresh from then); an address the view could not be given ends with its failure's notice instead.
  // The slot alone would not do: a new browser shows Refresh before its load starts.
  std::string outcome(bool withTitle) {
    hands_.waitFor([&] {
      auto* shown = browser();
      if (!shown || !shown->webView || reloadSlot() != "Refresh") return false;
      if (shown->webView->request()) return !shown->webView->isLoading();
      return notices_.any();
    }, kLoadSeconds);
    std::string text;
    hands_.onMain([&] {
      auto* shown = browser();
      std::string page = shown && shown->webView
                             ? shown->webView->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''")
                             : "no page";
      text = "toolbar " + reloadSlot() + ", notice " + notices_.describe();
      if (withTitle) text += ", title " + (shown && shown->titleLabel ? shown->titleLabel->text() : "none");
      text += ", page " + page.substr(0, page.find('\n'));
      notices_.stop();
    });
    return text;
  }

  bool close() {
    if (!hands_.waitFor([&] { return child_.noticeText().empty(); }, 30)) return false;
    return hands_.clickUntil([&] { return middleOnScreen(toolbarItem(0)); }, [&] { return browser() == nullptr; });
  }

  ScenarioChild& child_;
  WindowDriver& hands_;
  std::shared_ptr<bool> pagesReady_;
  NoticeLog notices_;
};

// Runs one of the browser's scripts on the window, the program's pages set up as the program sets them up.
int browserByHand(ScenarioChild& child, int (BrowserByHand::*script)()) {
  // Told before the window shows: it prepares its page soon after its first frame.
  auto pagesReady = std::make_shared<bool>(false);
  platform::display::WebModule::reportTo([pagesReady, &child](const std::string& line) {
    if (line == "web pages ready") *pagesReady = true;
    // What became of the pages, for a transcript that says why none was ready.
    if (line != "page shown" && line != "page shown on the prepared page") child.report("web module: " + line);
  });
  WindowDriver driver(child, WindowDriver::Pages::AsTheProgram);
  driver.tellWhileWaiting([&child] { child.report("still waiting"); });
  int status = driver.run([&](WindowDriver& hands) { return (BrowserByHand(child, hands, pagesReady).*script)(); });
  platform::display::WebModule::reportTo({});
  return status;
}

int browserLinksByHand(ScenarioChild& child) { return browserByHand(child, &BrowserByHand::run); }

int browserEscapeByHand(ScenarioChild& child) { return browserByHand(child, &BrowserByHand::runEscape); }

int browserWebAddressByHand(ScenarioChild& child) { return browserByHand(child, &BrowserByHand::runWebAddress); }

int browserSchemesByHand(ScenarioChild& child) { return browserByHand(child, &BrowserByHand::runSchemes); }

int browserWhenWebProcessesEnd(ScenarioChild& child) {
  auto pagesReady = std::make_shared<bool>(false);
  auto preparedLines = std::make_shared<std::vector<std::string>>();
  platform::display::WebModule::reportTo([pagesReady, preparedLines](const std::string& line) {
    if (line == "web pages ready") *pagesReady = true;
    if (line.rfind("prepared page ", 0) == 0) preparedLines->push_back(line);
  });
  WindowDriver driver(child, WindowDriver::Pages::AsTheProgram);
  driver.tellWhileWaiting([&child] { child.report("still waiting"); });
  int status = driver.run([&](WindowDriver& hands) {
    return BrowserByHand(child, hands, pagesReady).runWhenWebProcessesEnd(preparedLines);
  });
  platform::display::WebModule::reportTo({});
  return status;
}

[[maybe_unused]] const bool browserScenariosRegistered = [] {
  ScenarioChild::add("browser-when-web-processes-end", browserWhenWebProcessesEnd);
  ScenarioChild::add("browser-links-by-hand", browserLinksByHand);
  ScenarioChild::add("browser-escape-by-hand", browserEscapeByHand);
  ScenarioChild::add("browser-web-address-by-hand", browserWebAddressByHand);
  ScenarioChild::add("browser-schemes-by-hand", browserSchemesByHand);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
