// The child that closes the browser by hand whatever its page is doing. For each close (Done clicked once,
// Esc pressed once) and each of the parent's addresses (VELTRIN_CLOSE_CASES, one "name<TAB>address" a line)
// it opens the browser from the address's link in Home, as a person does, waits until the X screen shows the
// browser over Home, answers the browser's own question where it asks one (before leaving for another program),
// closes it, and tells whether the X screen shows Home again where the browser's toolbar lay, and whether
// anything of the browser is left (the screen itself, its page's engine view).
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserLinks.h"
#include "Classes/services/WebViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/WebModule.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

// The web engine's first start on a cold, busy machine.
constexpr double kCloseCasePagesSeconds = 240;
// A close is taken at once; this bound only keeps a loaded machine from failing one that works.
constexpr double kCloseTakenSeconds = 20;
// The strip of the screen where the browser's toolbar lies (its Done item first), under the status bar.
const Rect kBrowserToolbarStrip(0, 20, 160, 44);

struct BrowserCloseCase {
  std::string name;
  std::string address;
};

std::vector<BrowserCloseCase> browserCloseCases() {
  std::vector<BrowserCloseCase> cases;
  const char* text = std::getenv("VELTRIN_CLOSE_CASES");
  std::istringstream lines(text ? text : "");
  for (std::string line; std::getline(lines, line);) {
    auto tab = line.find('\t');
    if (tab != std::string::npos) cases.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return cases;
}

class BrowserClose : public WindowScript {
 public:
  BrowserClose(ScenarioChild& child, WindowDriver& hands, std::shared_ptr<bool> pagesReady)
      : WindowScript(child, hands), pagesReady_(std::move(pagesReady)) {}

  int run() {
    const auto cases = browserCloseCases();
    if (cases.empty()) return fail("no addresses to open");
    if (!hands_.findWindow() || !hands_.focusWindow()) return fail("the window did not show or take the keyboard");
    if (!hands_.waitFor([&] { return *pagesReady_; }, kCloseCasePagesSeconds)) return fail("no web page was prepared");
    if (!hands_.waitFor([&] { return rowOf(cases.back().address) >= 0; }, 60)) return fail("the home list lacks the links");
    if (!hands_.windowPoint({kBrowserToolbarStrip.minX(), kBrowserToolbarStrip.minY()}, &strip_)) return fail("no window point");
    // Each close in turn over every address: one link after another, never the same place twice running.
    for (const char* how : {"Done", "Esc"}) {
      for (const BrowserCloseCase& each : cases) {
        const std::string result = openAndClose(each, how);
        child_.report(std::string(how) + " on " + each.name + ": " + result);
      }
    }
    return 0;
  }

 private:
  std::vector<std::uint32_t> toolbarStrip() {
    return hands_.pixels(strip_, int(kBrowserToolbarStrip.width()), int(kBrowserToolbarStrip.height()));
  }

  std::string openAndClose(const BrowserCloseCase& each, const std::string& how) {
    const std::vector<std::uint32_t> home = toolbarStrip();
    if (home.empty()) return "the screen could not be read";
    int row = -1;
    hands_.onMain([&] {
      row = rowOf(each.address);
      if (row >= 0) child_.home().tableView->scrollToRow(platform::ui::IndexPath::forRow(row, 0),
                                                         platform::ui::TableView::ScrollPosition::Middle, false);
    });
    if (row < 0 || !hands_.waitFor([&] { return linkInRow(row).x >= 0; }, 30)) return "no link to open";
    if (!hands_.clickUntil([&] { return linkInRow(row); }, [&] { return browser() != nullptr; })) return "no browser opened";
    std::weak_ptr<WebViewController> screen;
    hands_.onMain([&] {
      if (auto* shown = browser()) screen = shown->sharedAs<WebViewController>();
    });
    if (!hands_.waitForWindow([&] { return toolbarStrip() != home; }, 30)) return "the X screen does not show the browser";

    // A question out of sight is left as it is: the close is tried all the same.
    std::string asked;
    if (!answerQuestion(how, &asked) && asked.empty()) asked = "its question was not answered; ";
    // The page as it stands at the close: whether the browser had a page from the engine, to find it after.
    GObject* page = nullptr;
    bool loading = false;
    hands_.onMain([&] {
      auto* shown = browser();
      if (shown && shown->webView) {
        loading = shown->webView->isLoading();
        if (GtkWidget* widget = platform::display::WebModule::widgetOf(shown->webView->engine())) page = G_OBJECT(widget);
      }
      if (page) g_object_add_weak_pointer(page, reinterpret_cast<gpointer*>(&page));
    });

    if (how == "Done") {
      Point done{-1, -1};
      hands_.onMain([&] {
        auto* shown = browser();
        if (shown && shown->toolbar && !shown->toolbar->items().empty()) done = barItem(shown->toolbar->items().front());
      });
      Point inWindow;
      if (done.x < 0 || !hands_.windowPoint(done, &inWindow)) return "no Done item on the screen";
      hands_.click(inWindow);
    } else {
      hands_.keys({"Escape"});
    }
    const bool closed = hands_.waitFor([&] { return browser() == nullptr; }, kCloseTakenSeconds);
    const bool homeShown = closed && hands_.waitForWindow([&] { return toolbarStrip() == home; }, kCloseTakenSeconds);
    std::string result = asked + (loading ? "while loading, " : "") +
                         (!closed ? "the browser stays" : homeShown ? "the browser is gone, Home shows" : "Home does not show");
    if (!closed) {
      // Out of the way of the next address, whatever it takes.
      hands_.onMain([&] {
        for (const auto& alert : platform::ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        if (auto* shown = browser()) shown->dismissView();
      });
      hands_.waitFor([&] { return browser() == nullptr; }, kCloseTakenSeconds);
      return result;
    }
    const bool screenGone = hands_.waitFor([&] { return screen.expired(); }, kCloseTakenSeconds);
    const bool pageGone = hands_.waitFor([&] { return page == nullptr; }, kCloseTakenSeconds);
    hands_.onMain([&] {
      if (page) g_object_remove_weak_pointer(page, reinterpret_cast<gpointer*>(&page));
    });
    result += screenGone && pageGone ? ", nothing of it left" : std::string(", left:") + (screenGone ? "" : " the screen") +
                                                                   (pageGone ? "" : " its page");
    return result;
  }

  // Where the browser asks before leaving for another program, the question shows over the browser on the X
  // screen and a person answers it with Cancel: by a click on it (Done's turn) or Esc (Esc's turn). `asked`
  // tells the question; nothing when none is up.
  bool answerQuestion(const std::string& how, std::string* asked) {
    std::shared_ptr<platform::ui::AlertView> alert;
    Point cancel{-1, -1};
    hands_.onMain([&] {
      auto alerts = platform::ui::AlertView::visibleAlerts();
      if (alerts.empty()) return;
      alert = alerts.back();
      auto parts = platform::display::ChromeLayout::alert(*alert);
      if (alert->cancelButtonIndex() >= 0)
        cancel = middle(WindowDriver::onScreen(*alert, parts.buttons[std::size_t(alert->cancelButtonIndex())]));
    });
    if (!alert) return true;
    *asked = "asks \"" + alert->message() + "\"";
    // The question's box, not the browser under it, then a person's reading of it: a key pressed sooner
    // never answers it.
    if (!readAlert(*alert)) {
      *asked += " out of sight; ";
      return false;
    }
    *asked += " over the browser, answered Cancel; ";
    if (how == "Done") {
      if (!hands_.clickUntil([&] { return alert->isVisible() ? cancel : Point{-1, -1}; }, [&] { return !alert->isVisible(); }))
        return false;
    } else {
      hands_.keys({"Escape"});
    }
    return hands_.waitFor([&] { return !alert->isVisible(); }, kCloseTakenSeconds);
  }

  // Main thread only.
  WebViewController* browser() {
    auto& tabs = child_.delegate().tabBarController();
    for (auto screen = tabs->modalViewController(); screen; screen = screen->modalViewController())
      if (auto* found = dynamic_cast<WebViewController*>(screen.get())) return found;
    return nullptr;
  }
  int rowOf(const std::string& address) { return homeRowStartingWith(child_.home(), address); }
  Point linkInRow(int row) { return linkInHomeRow(child_.home(), row); }

  std::shared_ptr<bool> pagesReady_;
  Point strip_;
};

int browserCloseByHand(ScenarioChild& child) {
  auto pagesReady = std::make_shared<bool>(false);
  platform::display::WebModule::reportTo([pagesReady](const std::string& line) {
    if (line == "web pages ready") *pagesReady = true;
  });
  WindowDriver driver(child, WindowDriver::Pages::AsTheProgram);
  driver.tellWhileWaiting([&child] { child.report("still waiting"); });
  int status = driver.run([&](WindowDriver& hands) { return BrowserClose(child, hands, pagesReady).run(); });
  platform::display::WebModule::reportTo({});
  return status;
}

[[maybe_unused]] const bool browserCloseRegistered = [] {
  ScenarioChild::add("browser-close-by-hand", browserCloseByHand);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
