// The child that makes single clicks right after a change on a real window, its web pages set up as the
// program sets them up: the browser's Done clicked once right after its page finished loading (three
// browsers; it tells whether the first took the page prepared while the window was idle), Done clicked once
// after keys typed into a fourth browser's page have all reached it, and a tab clicked
// once right after the settings popover closed (by its button, and by a tap beside it). Each click is made once only: a click the program swallowed is
// told, with what the window made of its press, and never made again.
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/services/WebViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "BrowserLinks.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/WebModule.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::IndexPath;
using platform::ui::Point;
using platform::ui::Rect;

// Far longer than a click takes to act on a loaded machine: only a click that came to nothing waits it out.
constexpr double kEffectSeconds = 30;
constexpr double kPageSeconds = 240;
constexpr int kBrowsers = 3;

class FirstClicks : public WindowScript {
 public:
  FirstClicks(ScenarioChild& child, WindowDriver& hands, std::shared_ptr<bool> pagesReady)
      : WindowScript(child, hands), pagesReady_(std::move(pagesReady)) {}

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    if (!hands_.waitFor([&] { return *pagesReady_; }, kPageSeconds)) return fail("no web page was prepared");
    child_.report("pages ready");
    GtkWidget* prepared = nullptr;
    hands_.onMain([&] { prepared = platform::display::WebModule::preparedWidget(); });
    const char* standIn = std::getenv("VELTRIN_SERVICE_HOST");
    const std::string address = "http://" + std::string(standIn ? standIn : "") + "/pages/1";
    for (int i = 0; i < kBrowsers; ++i) {
      if (int failed = openBrowser(address)) return failed;
      if (i == 0) {
        // Whatever pages of ours the launch made, the first browser takes the page prepared for it.
        bool onPrepared = false;
        hands_.onMain([&] { onPrepared = prepared && platform::display::WebModule::widgetOf(browser()->webView->engine()) == prepared; });
        child_.report(std::string("first browser ") + (onPrepared ? "on the prepared page" : "on a page of its own"));
      }
      child_.report("Done after browser " + std::to_string(i) + " loaded: " + clickDoneOnce());
      // A swallowed Done is told above; the browser still closes for the next one.
      if (int failed = closeBrowser()) return failed;
    }
    // Keys typed into the browser's page, which has no field for them, and Done clicked once the page has
    // taken them all.
    if (int failed = openBrowser(address)) return failed;
    if (!pageHasKeyboard()) return fail("the browser's page did not take the keyboard");
    child_.report("Done after keys the page took: " + typeThenClickDoneOnce());
    if (int failed = closeBrowser()) return failed;
    const struct {
      const char* how;
      bool byItsButton;
    } closings[] = {{"its button", true}, {"a tap beside it", false}};
    for (const auto& closing : closings) {
      if (int failed = closeSettings(closing.byItsButton)) return failed;
      child_.report(std::string("tab after the settings closed by ") + closing.how + ": " + clickTabOnce(1));
      if (!selectTabByHand(child_, hands_, 0)) return fail("Home was not selected again");
    }
    return 0;
  }

 private:
  // Opens the settings from Home's button and closes them, as asked.
  int closeSettings(bool byItsButton) {
    auto shown = [] { return !platform::ui::Popover::visiblePopovers().empty(); };
    if (!hands_.waitFor([&] { return child_.delegate().tapCount() == 0; }, 30)) return fail("the tab taps never settled");
    if (!hands_.clickUntil([&] { return barItem(home().settingsButton); }, shown)) return fail("the settings button opened nothing");
    auto closer = [&] {
      if (byItsButton) return barItem(home().settingsButton);
      // The list's middle row, beside the popover at the bar's left.
      Rect list = WindowDriver::onScreen(*home().tableView);
      return Point{list.maxX() - 40, list.midY()};
    };
    if (!hands_.clickUntil(closer, [&] { return !shown(); })) return fail("the settings stayed open");
    return 0;
  }

  // One click on the tab's middle, right away; what came of it.
  std::string clickTabOnce(int index) {
    auto& tabs = *child_.delegate().tabBarController();
    Point item{-1, -1}, target{-1, -1};
    hands_.onMain([&] {
      auto& bar = *tabs.tabBar();
      item = middle(bar.convertRectToView(platform::display::ChromeLayout::tabBarItems(bar).at(std::size_t(index)), nullptr));
    });
    if (!hands_.windowPoint(item, &target)) return "no tab on the window";
    return once(target, [&] { return tabs.selectedIndex() == index; }, "selected");
  }

  std::string clickDoneOnce() {
    Point target{-1, -1}, item{-1, -1};
    hands_.onMain([&] { item = doneItem(); });
    if (item.x < 0 || !hands_.windowPoint(item, &target)) return "no Done item";
    return once(target, [&] { return browser() == nullptr; }, "closed");
  }

  // A single click at `target`, and `effect` waited for; `named` when it came.
  std::string once(Point target, const std::function<bool()>& effect, const std::string& named) {
    if (target.x < 0) return "nowhere to click";
    unsigned long handled = 0, taken = 0, answering = 0;
    hands_.onMain([&] {
      handled = hands_.pressesHandled();
      taken = hands_.pressesTaken();
      answering = hands_.pressesAnsweringOverlays();
    });
    hands_.awaitOwnClick(target);
    hands_.click(target);
    if (hands_.waitFor(effect, kEffectSeconds)) return named;
    std::string seen;
    hands_.onMain([&] {
      seen = "swallowed (presses handled " + std::to_string(hands_.pressesHandled() - handled) + ", taken " +
             std::to_string(hands_.pressesTaken() - taken) + ", closing overlays " +
             std::to_string(hands_.pressesAnsweringOverlays() - answering) + ")";
    });
    return seen;
  }

  // Closes the browser by its Done while it is still open.
  int closeBrowser() {
    bool open = false;
    hands_.onMain([&] { open = browser() != nullptr; });
    if (open && !hands_.clickUntil([&] { return doneItem(); }, [&] { return browser() == nullptr; }))
      return fail("the browser did not close");
    return 0;
  }

  // Clicks the browser's page until its engine widget holds the keyboard.
  bool pageHasKeyboard() {
    auto held = [&] {
      auto* shown = browser();
      GtkWidget* page = shown ? platform::display::WebModule::widgetOf(shown->webView->engine()) : nullptr;
      GtkRoot* root = page ? gtk_widget_get_root(page) : nullptr;
      GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
      return focus && (focus == page || gtk_widget_is_ancestor(focus, page));
    };
    return hands_.clickUntil([&] {
      auto* shown = browser();
      return shown ? middle(WindowDriver::onScreen(*shown->webView)) : Point{-1, -1};
    }, held);
  }

  // Keys typed into the browser's page at a person's pace; once its document has had them all, Done clicked
  // once. What came of it, and whether its press waited for keys the page had taken already.
  std::string typeThenClickDoneOnce() {
    const std::string words = "typed here";
    std::string counting;
    hands_.onMain([&] {
      counting = browser()->webView->stringByEvaluatingJavaScriptFromString(
          "window.keysSeen = 0; window.addEventListener('keydown', function () { ++window.keysSeen; }, true); 'counting'");
    });
    if (counting != "counting") return "the page counts no keys";
    hands_.type(words);
    const std::string all = std::to_string(words.size());
    if (!hands_.waitFor([&] { return browser()->webView->stringByEvaluatingJavaScriptFromString("String(window.keysSeen)") == all; },
                        kEffectSeconds))
      return "the page did not take the keys";
    unsigned long held = 0;
    hands_.onMain([&] { held = hands_.pressesHeldForPages(); });
    std::string result = clickDoneOnce();
    hands_.onMain([&] {
      if (hands_.pressesHeldForPages() != held) result += ", its press held for keys the page had taken";
    });
    return result;
  }

  WebViewController* browser() {
    for (auto screen = child_.delegate().tabBarController()->modalViewController(); screen; screen = screen->modalViewController())
      if (auto* found = dynamic_cast<WebViewController*>(screen.get())) return found;
    return nullptr;
  }

  // The browser's Done, its toolbar's first item, where it shows (main thread only).
  Point doneItem() {
    auto* shown = browser();
    auto item = shown && shown->toolbar && !shown->toolbar->items().empty() ? shown->toolbar->items()[0] : nullptr;
    auto view = item ? item->itemView() : nullptr;
    return view && view->window() ? middle(WindowDriver::onScreen(*view)) : Point{-1, -1};
  }

  // Opens the browser from the link that starts a status in Home's list and waits until its page loaded.
  int openBrowser(const std::string& address) {
    int row = -1;
    hands_.onMain([&] {
      row = homeRowStartingWith(home(), address);
      if (row >= 0) home().tableView->scrollToRow(IndexPath::forRow(row, 0), platform::ui::TableView::ScrollPosition::Middle, false);
    });
    if (row < 0) return fail("no status starts with " + address);
    if (!hands_.clickUntil([&] { return linkInHomeRow(home(), row); }, [&] { return browser() != nullptr; })) return fail("the link opened no browser");
    auto loaded = [&] {
      auto* shown = browser();
      return shown && shown->webView && shown->webView->request() && !shown->webView->isLoading();
    };
    if (!hands_.waitFor(loaded, kPageSeconds)) return fail("the browser's page did not load");
    return 0;
  }

  std::shared_ptr<bool> pagesReady_;
};

int firstClicks(ScenarioChild& child) {
  auto pagesReady = std::make_shared<bool>(false);
  platform::display::WebModule::reportTo([pagesReady](const std::string& line) {
    if (line == "web pages ready") *pagesReady = true;
  });
  WindowDriver driver(child, WindowDriver::Pages::AsTheProgram);
  driver.tellWhileWaiting([&child] { child.report("still waiting"); });
  int status = driver.run([&](WindowDriver& hands) { return FirstClicks(child, hands, pagesReady).run(); });
  platform::display::WebModule::reportTo({});
  return status;
}

[[maybe_unused]] const bool registered = [] {
  ScenarioChild::add("first-clicks", firstClicks);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
