// The child that signs in by hand: the program starts with no account on a private X server, its sign-in
// sheet shows the service's own page in the real web engine, and the child works it as a person would
// (clicks and key presses through the X server), one command from the parent at a time. What happens on
// the way (each callback URL that reaches the accounts screen) is reported as it happens.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "ScenarioChild.h"
#include "WindowDriver.h"
#include "WindowScript.h"
#include <gtk/gtk.h>

#include "platform/display/WebModule.h"
#include "platform/display/WebPage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::WebView;

// Sits between the sheet and what reaches it: its web view's loads and the callbacks the application
// hands the accounts screen, counting both and passing everything on unchanged.
class SheetWatch : public platform::ui::WebViewDelegate, public VeltrinHDAppDelegate::SignInCallbackReceiver {
 public:
  SheetWatch(ScenarioChild& child, const std::shared_ptr<AccountsViewController>& screen,
             const std::shared_ptr<TwitterLoginPopup>& sheet)
      : child_(child), screen_(screen), sheet_(sheet) {}

  struct Counts {
    int asks = 0, finishes = 0, failures = 0, callbacks = 0;
  };

  bool webViewShouldStartLoadWithRequest(WebView& view, const platform::net::URLRequest& request, int type,
                                         bool byPerson) override {
    ++counts.asks;
    lastAsked = request.url().absoluteString();
    auto sheet = sheet_.lock();
    return sheet ? sheet->webViewShouldStartLoadWithRequest(view, request, type, byPerson) : true;
  }
  void webViewDidStartLoad(WebView& view) override {
    if (auto sheet = sheet_.lock()) sheet->webViewDidStartLoad(view);
  }
  void webViewDidFinishLoad(WebView& view) override {
    ++counts.finishes;
    if (auto sheet = sheet_.lock()) sheet->webViewDidFinishLoad(view);
  }
  void webViewDidFailLoadWithError(WebView& view, const platform::foundation::Error& error) override {
    ++counts.failures;
    lastFailure = error.code;
    if (auto sheet = sheet_.lock()) sheet->webViewDidFailLoadWithError(view, error);
  }

  // A callback's token and verifier, on their way to the accounts screen: which token it carries (the one
  // the open page belongs to, another or none) and what the sheet did with it.
  void handleOAuthVerifier(const std::string& token, const std::string& verifier) override {
    auto sheet = sheet_.lock();
    const std::string pending = sheet ? sheet->pendingRequestToken() : "";
    const std::string kind = token.empty() ? "none" : !pending.empty() && token == pending ? "pending" : "other";
    if (auto screen = screen_.lock()) screen->handleOAuthVerifier(token, verifier);
    ++counts.callbacks;
    const bool kept = sheet && !pending.empty() && sheet->pendingRequestToken() == pending;
    child_.report("callback token " + kind + " verifier " + verifier + " pending " + (kept ? "kept" : "gone") +
                  " notice " + child_.noticeText());
  }

  Counts counts;
  long long lastFailure = 0;
  std::string lastAsked;

 private:
  ScenarioChild& child_;
  std::weak_ptr<AccountsViewController> screen_;
  std::weak_ptr<TwitterLoginPopup> sheet_;
};

class SignInByHand {
 public:
  SignInByHand(ScenarioChild& child, WindowDriver& driver) : child_(child), driver_(driver) {}

  int run() {
    if (!driver_.findWindow() || !driver_.focusWindow()) {
      child_.report("failed: the window did not show or take the keyboard");
      return 1;
    }
    child_.report("window");
    for (std::string command; nextCommand(&command);) {
      std::istringstream words(command);
      std::string verb;
      words >> verb;
      bool ok = true;
      if (verb == "page") ok = awaitPage();
      else if (verb == "fill") {
        std::string name, password;
        words >> name >> password;
        ok = fill("username_or_email", name) && fill("password", password);
        if (ok) child_.report("filled");
      } else if (verb == "fast") {
        std::string name, password;
        words >> name >> password;
        ok = fillFast(name, password);
      } else if (verb == "press") {
        std::string button;
        words >> button;
        ok = press(button);
      } else if (verb == "error") reportPageError();
      else if (verb == "state") reportState();
      else if (verb == "spinner") reportSpinner();
      else if (verb == "focus") {
        std::string key;
        words >> key;
        reportFocus(key);
      }
      else if (verb == "click") {
        std::string id;
        words >> id;
        ok = focusElement(id);
        if (ok) child_.report("clicked " + id);
      } else if (verb == "type") {
        std::string text;
        words >> text;
        reportTyped(text);
      } else if (verb == "tab-type") {
        std::string text;
        words >> text;
        ok = tabAndType(text);
      }
      else if (verb == "escape") reportEscape();
      else if (verb == "room") reportKeyboardRoom();
      else if (verb == "shade") reportBlackRows();
      else if (verb == "cancel") cancel();
      else if (verb == "signed-in") ok = awaitSignedIn();
      else if (verb == "done") ok = closeAndReadHome();
      else if (verb == "quit") return 0;
      else child_.report("failed: no command " + verb);
      if (!ok) return 1;
    }
    child_.report("failed: the parent sent nothing more");
    return 1;
  }

 private:
  // The parent's next command line; false when none comes in time.
  bool nextCommand(std::string* command, double seconds = 300) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
      auto end = commands_.find('\n');
      if (end != std::string::npos) {
        *command = commands_.substr(0, end);
        commands_.erase(0, end + 1);
        return true;
      }
      double left = seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (left <= 0) return false;
      pollfd reader{STDIN_FILENO, POLLIN, 0};
      if (::poll(&reader, 1, static_cast<int>(std::min(left, 1.0) * 1000)) <= 0) continue;
      char chunk[256];
      ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n <= 0) return false;
      commands_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Main thread only.
  std::shared_ptr<AccountsViewController> accountsScreen() {
    auto& tabs = child_.delegate().tabBarController();
    return tabs ? std::dynamic_pointer_cast<AccountsViewController>(tabs->modalViewController()) : nullptr;
  }
  std::shared_ptr<WebView> webView() {
    auto sheet = sheet_.lock();
    return sheet ? sheet->webView() : nullptr;
  }
  std::string script(const std::string& text) {
    auto web = webView();
    return web ? web->stringByEvaluatingJavaScriptFromString(text) : std::string();
  }
  std::string onMainScript(const std::string& text) {
    std::string result;
    driver_.onMain([&] { result = script(text); });
    return result;
  }

  // The sheet open over the accounts screen with its page loaded; a new sheet is watched from now on.
  bool awaitPage() {
    std::shared_ptr<AccountsViewController> screen;
    std::shared_ptr<TwitterLoginPopup> sheet;
    bool shown = driver_.waitFor(
        [&] {
          screen = accountsScreen();
          sheet = screen ? screen->loginPopup() : nullptr;
          if (!sheet || !sheet->isViewLoaded() || !sheet->webView()) return false;
          const WebView& web = *sheet->webView();
          return web.request() && web.request()->url().path() == "/oauth/authorize" && !web.isLoading();
        },
        50);
    if (!shown) {
      std::string seen;
      driver_.onMain([&] {
        screen = accountsScreen();
        sheet = screen ? screen->loginPopup() : nullptr;
        seen = !screen ? "no accounts screen" : !sheet ? "no sheet" : !sheet->webView() ? "no web view" : "";
        if (seen.empty()) {
          const WebView& web = *sheet->webView();
          seen = (web.request() ? web.request()->url().absoluteString() : std::string("no request")) +
                 (web.isLoading() ? " loading" : " loaded") + (web.window() ? " in a window" : " in no window") +
                 " pending " + sheet->pendingRequestToken() + " presented " +
                 (screen->modalViewController() ? "yes" : "no");
        }
      });
      child_.report("failed: no sign-in page showed: " + seen);
      return false;
    }
    driver_.onMain([&] {
      if (sheet != sheet_.lock()) {
        sheet_ = sheet;
        watch_ = std::make_shared<SheetWatch>(child_, screen, sheet);
        sheet->webView()->setDelegate(watch_);
        child_.delegate().setAccountViewControllerRef(watch_);
      }
      child_.report("sheet " + sheet->title() + " over " + screen->title());
      child_.report("page " + sheet->webView()->request()->url().absoluteString());
    });
    return true;
  }

  // The middle of a page element in the X window; false while the page does not have it.
  bool elementPoint(const std::string& id, Point* inWindow) {
    return driver_.pageElementPoint([&] { return webView(); }, id, inWindow);
  }

  // Clicks the element until the page says it has the focus.
  bool focusElement(const std::string& id) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < 30) {
      Point at;
      if (elementPoint(id, &at)) {
        driver_.awaitOwnClick(at);
        driver_.click(at);
        // The engine may take a moment to lay the page out under the pointer.
        if (driver_.waitFor([&] { return script("document.activeElement ? document.activeElement.id : ''") == id; }, 3))
          return true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    Point at;
    bool placed = elementPoint(id, &at);
    std::string frame;
    driver_.onMain([&] {
      if (auto web = webView()) {
        auto f = web->convertRectToView(web->bounds(), nullptr);
        auto* page = dynamic_cast<platform::display::WebPage*>(web->engine());
        frame = std::string(page && gtk_widget_get_mapped(page->widget()) ? "mapped " : "unmapped ") +
                std::to_string(f.minX()) + "," + std::to_string(f.minY()) + " " + std::to_string(f.width()) + "x" +
                std::to_string(f.height()) + (web->window() ? " in a window" : " in no window");
      }
    });
    child_.report("failed: the field " + id + " never took the focus (" +
                  (placed ? "aimed at " + std::to_string(at.x) + "," + std::to_string(at.y) : "not found") +
                  ", page at " + frame + ")");
    return false;
  }

  bool fill(const std::string& id, const std::string& text) {
    const std::string value = "document.getElementById('" + id + "').value";
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!focusElement(id)) return false;
      driver_.keys({"ctrl+a", "BackSpace"});
      driver_.type(text);
      // Longer each time: keys the loaded machine is slow to take must not mix with the next attempt's.
      if (driver_.waitFor([&] { return script(value) == text; }, 10 << attempt)) return true;
    }
    child_.report("failed: the field " + id + " does not hold what was typed: " + onMainScript(value));
    return false;
  }

  // The name typed at xdotool's fastest, the password field clicked at once and the password typed as fast,
  // all in one go; what each field holds once the keys have settled.
  bool fillFast(const std::string& name, const std::string& password) {
    if (!focusElement("username_or_email")) return false;
    driver_.keys({"ctrl+a", "BackSpace"});
    if (!driver_.waitFor([&] { return script("document.getElementById('username_or_email').value") == ""; }, 10)) {
      child_.report("failed: the name field did not empty");
      return false;
    }
    Point passwordAt;
    if (!elementPoint("password", &passwordAt)) {
      child_.report("failed: no password field");
      return false;
    }
    driver_.typeClickType(name, passwordAt, password);
    const std::string both = "document.getElementById('username_or_email').value + '|' + "
                             "document.getElementById('password').value";
    // Every key has arrived once the two lengths add up (or the wait ends and says what did).
    driver_.waitFor([&] { return script(both).size() >= name.size() + password.size() + 1; }, 30);
    child_.report("fast " + onMainScript(both));
    return true;
  }

  // Clicks a button of the page and reports what came of it: a callback reaching the accounts screen, a
  // page loaded, or a load that failed (with the last address the page asked for).
  bool press(const std::string& button) {
    if (!watch_) {
      child_.report("failed: no page to press " + button + " on");
      return false;
    }
    SheetWatch::Counts before;
    driver_.onMain([&] { before = watch_->counts; });
    bool asked = false;
    // Each wait is longer than the last, so that a press the loaded machine is slow to take is not sent twice.
    double wait = 10;
    auto start = std::chrono::steady_clock::now();
    while (!asked && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < 90) {
      Point at;
      if (!elementPoint(button, &at)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      driver_.awaitOwnClick(at);
      driver_.click(at);
      asked = driver_.waitFor([&] { return watch_->counts.asks > before.asks; }, wait);
      wait *= 2;
    }
    if (!asked) {
      child_.report("failed: pressing " + button + " asked for nothing");
      return false;
    }
    std::string outcome;
    bool ended = driver_.waitFor(
        [&] {
          const auto& now = watch_->counts;
          auto web = webView();
          if (now.callbacks > before.callbacks) outcome = "callback";
          else if (now.finishes > before.finishes && web && web->request())
            outcome = "loaded " + web->request()->url().absoluteString();
          else if (now.failures > before.failures) outcome = "failed " + std::to_string(watch_->lastFailure);
          return !outcome.empty();
        },
        120);
    if (!ended) {
      child_.report("failed: pressing " + button + " came to nothing");
      return false;
    }
    std::string asking;
    driver_.onMain([&] { asking = watch_->lastAsked; });
    child_.report("pressed " + button + " " + outcome + " asked " + asking);
    return true;
  }

  // How much of the sheet its page gives up to the keyboard: the sheet's height less its scroll view's.
  void reportKeyboardRoom() {
    std::string room = "no sheet";
    driver_.onMain([&] {
      auto sheet = sheet_.lock();
      if (!sheet || !sheet->scrollView()) return;
      room = std::to_string(static_cast<int>(sheet->view()->frame().size.height -
                                             sheet->scrollView()->frame().size.height));
    });
    child_.report("room " + room);
  }

  // How many pixel rows of the sheet the X server shows wholly black, once the window has had time to
  // draw (none, or the count when some stay): the page and what lies under it are drawn in every row,
  // also the part the keyboard's room leaves below the page.
  void reportBlackRows() {
    Point origin, far, corner, end;
    bool placed = false;
    driver_.onMain([&] {
      auto sheet = sheet_.lock();
      if (!sheet || !sheet->isViewLoaded() || !sheet->view()->window()) return;
      auto& view = *sheet->view();
      auto frame = view.convertRectToView(view.bounds(), nullptr).standardized();
      origin = {frame.minX() + view.window()->frame().minX(), frame.minY() + view.window()->frame().minY()};
      far = {origin.x + frame.width(), origin.y + frame.height()};
      placed = true;
    });
    placed = placed && driver_.windowPoint(origin, &corner) && driver_.windowPoint(far, &end);
    const int width = static_cast<int>(end.x - corner.x), height = static_cast<int>(end.y - corner.y);
    if (!placed || width <= 0 || height <= 0) {
      child_.report("shade no sheet");
      return;
    }
    int black = -1;
    driver_.waitForWindow([&] {
      auto colours = driver_.pixels(corner, width, height);
      if (colours.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return false;
      black = 0;
      for (int row = 0; row < height; ++row) {
        auto first = colours.begin() + static_cast<std::ptrdiff_t>(row) * width;
        black += std::all_of(first, first + width, [](std::uint32_t colour) {
          return (colour >> 16 & 0xFF) < 0x10 && (colour >> 8 & 0xFF) < 0x10 && (colour & 0xFF) < 0x10;
        });
      }
      return black == 0;
    }, 10);
    child_.report("shade black rows " + std::to_string(black) + " of " + std::to_string(height));
  }

  void reportPageError() {
    std::string text = onMainScript("(function () { var e = document.getElementById('error');"
                                    " return e ? e.textContent : ''; })()");
    child_.report("error " + text);
  }

  void reportState() {
    driver_.onMain([&] {
      auto screen = accountsScreen();
      auto sheet = screen ? screen->loginPopup() : nullptr;
      std::string pending = sheet ? sheet->pendingRequestToken() : "";
      child_.report("state sheet " + std::string(sheet ? "open" : "closed") + " accounts " +
                    std::to_string(child_.delegate().accountsInfo().size()) + " pending " +
                    (pending.empty() ? "-" : pending) + " notice " + child_.noticeText());
    });
  }

  // Presses `key` and tells where the keyboard then is: the page (and its element that has the focus), the
  // drawn screen, another widget, or nowhere. Every press asked of it moves the keyboard, so it waits for the
  // keyboard to leave where it was: the page takes the key in its own process, after the press went out.
  void reportFocus(const std::string& key) {
    auto whereNow = [&] {
      auto web = webView();
      GtkWidget* page = web ? platform::display::WebModule::widgetOf(web->engine()) : nullptr;
      GtkRoot* root = page ? gtk_widget_get_root(page) : nullptr;
      GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
      if (!focus) return std::string("nowhere");
      if (page && (focus == page || gtk_widget_is_ancestor(focus, page)))
        return "in the page on " + script("document.activeElement ? (document.activeElement.id || document.activeElement.tagName) : ''");
      if (GTK_IS_DRAWING_AREA(focus)) return std::string("on the drawn screen");
      return std::string("on a ") + G_OBJECT_TYPE_NAME(focus) + " outside the page";
    };
    std::string before;
    driver_.onMain([&] { before = whereNow(); });
    driver_.keys({key});
    std::string where;
    auto settled = [&] {
      where = whereNow();
      // The page's body holds the focus only while no control does (a walk between the page's ends).
      return where != before && where.rfind("in the page on ", 0) == 0 && where.size() > 15 &&
             where != "in the page on BODY";
    };
    driver_.waitFor(settled, 10);
    child_.report("focus " + where);
  }

  // Types `text` into whatever holds the keyboard and tells which of the page's fields took it, once one
  // holds it whole (or what the fields hold when none does).
  void reportTyped(const std::string& text) {
    driver_.type(text);
    reportFields(text);
  }

  // The keyboard put on the drawn screen (the sheet's bar), then Tab and `text` typed at once, as a quick
  // person goes into the page and types: tells which of the page's fields took the letters.
  bool tabAndType(const std::string& text) {
    auto bar = [&] {
      auto sheet = sheet_.lock();
      auto* navigation = sheet ? sheet->navigationController() : nullptr;
      if (!navigation || !navigation->navigationBar() || !navigation->navigationBar()->window()) return Point{-1, -1};
      auto frame = WindowDriver::onScreen(*navigation->navigationBar());
      return Point{frame.midX(), frame.midY()};
    };
    auto onDrawnScreen = [&] {
      auto web = webView();
      GtkWidget* page = web ? platform::display::WebModule::widgetOf(web->engine()) : nullptr;
      GtkRoot* root = page ? gtk_widget_get_root(page) : nullptr;
      GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
      return focus && GTK_IS_DRAWING_AREA(focus);
    };
    if (!driver_.clickUntil(bar, onDrawnScreen)) {
      child_.report("failed: the sheet's bar did not take the keyboard");
      return false;
    }
    xdotool({"type", "--delay", "0", "--", "\t" + text}, 60);
    reportFields(text);
    return true;
  }

  // Presses Esc wherever the keyboard is and tells whether the sheet went (a new one may open in its place).
  void reportEscape() {
    // Held weakly: the sheet must end on the main thread.
    std::weak_ptr<TwitterLoginPopup> before = sheet_;
    driver_.keys({"Escape"});
    bool gone = driver_.waitFor([&] {
      auto screen = accountsScreen();
      return !screen || screen->loginPopup() != before.lock();
    }, 30);
    child_.report(std::string("escape ") + (gone ? "closed the sheet" : "left the sheet open"));
  }

  void reportFields(const std::string& text) {
    const std::string fields = "['username_or_email', 'password'].map(function (id) {"
                               " var e = document.getElementById(id); return id + '=' + (e ? e.value : ''); }).join(' ')";
    std::string seen;
    driver_.waitFor([&] {
      seen = script(fields);
      return seen.find("=" + text) != std::string::npos;
    }, 30);
    child_.report("typed " + seen);
  }

  // "spinner off" once the status bar's network spinner has stopped (within a bounded wait: requests of
  // the tabs may still be out), "spinner on" when it keeps spinning.
  void reportSpinner() {
    auto& application = platform::ui::Application::shared();
    bool stopped = driver_.waitFor([&] { return !application.isNetworkActivityIndicatorVisible(); }, 30);
    child_.report(std::string("spinner ") + (stopped ? "off" : "on"));
  }

  void cancel() {
    driver_.onMain([&] {
      auto sheet = sheet_.lock();
      auto button = sheet ? sheet->navigationItem()->leftBarButtonItem() : nullptr;
      child_.report(button && platform::ui::TestDriver::tap(*button) ? "cancelled" : "failed: no Cancel button");
    });
  }

  bool awaitSignedIn() {
    std::shared_ptr<AccountsViewController> screen;
    bool stored = driver_.waitFor(
        [&] {
          screen = accountsScreen();
          return screen && !screen->loginPopup() && !child_.delegate().accountsInfo().empty();
        },
        120);
    if (!stored) {
      reportState();
      child_.report("failed: the sign-in did not end");
      return false;
    }
    driver_.onMain([&] {
      auto& table = *screen->tableView();
      auto row = table.cellForRow(platform::ui::IndexPath::forRow(0, 0));
      if (!row) row = screen->cellForRow(table, platform::ui::IndexPath::forRow(0, 0));
      auto label = row ? row->contentView()->viewWithTagAs<platform::ui::Label>(AccountsViewController::kScreenNameTag)
                       : nullptr;
      child_.report("signed in accounts " + std::to_string(child_.delegate().accountsInfo().size()) + " row " +
                    (label ? label->text() : "-") + " active " + child_.delegate().activeUsername().value_or("-") +
                    " done " + (screen->doneButton()->isEnabled() ? "enabled" : "disabled") + " notice " +
                    child_.noticeText());
    });
    return true;
  }

  // Done closes the accounts screen; the home tab's list once its request has ended.
  bool closeAndReadHome() {
    driver_.onMain([&] {
      if (auto screen = accountsScreen()) platform::ui::TestDriver::tap(*screen->doneButton());
    });
    if (!driver_.waitFor([&] { return !child_.delegate().tabBarController()->modalViewController(); }, 60)) {
      child_.report("failed: Done left the accounts screen up");
      return false;
    }
    child_.report("closed");
    if (!driver_.waitFor([&] { return !child_.home().twitterClient; }, 120)) {
      child_.report("failed: the home list's request did not end");
      return false;
    }
    driver_.onMain([&] { child_.report("rows " + child_.homeRows()); });
    return true;
  }

  ScenarioChild& child_;
  WindowDriver& driver_;
  std::string commands_;
  std::weak_ptr<TwitterLoginPopup> sheet_;
  std::shared_ptr<SheetWatch> watch_;
};

[[maybe_unused]] const bool signInScenariosRegistered = WindowScript::add<SignInByHand>("sign-in-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
