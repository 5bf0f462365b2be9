// The child that clicks and types on pages before they show: each page that takes keys (the sign-in sheet's,
// opened with the accounts screen's Add; the browser's, on the address in VELTRIN_E2E_FORM_PAGE) is opened
// once to find where its name field lies, then again for each typing pace: the field's place is clicked as
// soon as the page's load is under way and "hello world" typed at once at that pace, all while the service
// holds the page back. It says when a page's load is under way ("loading") and when the typing is done
// ("typed"), for the parent to let the service answer, and then whether all of it came before the page
// showed and what the field then holds, read from the page.
#include <cstdlib>
#include <functional>

#include "Classes/services/WebViewController.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "Classes/timeline/TimeLineView.h"
#include "WindowScript.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::WebView;

constexpr const char* kWords = "hello world";
constexpr const char* kField = "username_or_email";

class EarlyPage : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    hands_.tellWhileWaiting([this] { child_.report("still waiting"); });
    if (int failed = windowWithHomeRows()) return failed;
    const char* address = std::getenv("VELTRIN_E2E_FORM_PAGE");
    if (!address || !*address) return fail("no form page to open in the browser");
    browserAddress_ = address;
    struct Page {
      std::string name;
      std::function<std::shared_ptr<WebView>()> open;  // the page's web view, its load under way; null when not
      std::function<bool()> close;
    };
    const std::vector<Page> pages{
        {"sign-in sheet", [&] { return openSignIn(); }, [&] { return closeSignIn(); }},
        {"browser", [&] { return openBrowser(); }, [&] { return closeBrowser(); }},
    };
    for (const Page& page : pages) {
      Point field;
      if (int failed = measure(page.name, page.open, page.close, &field)) return failed;
      for (int pace : {0, 40, 120}) {
        auto web = page.open();
        if (!web) return fail("the " + page.name + " did not start loading");
        hands_.awaitOwnClick(field);
        hands_.click(field);
        xdotool({"type", "--delay", std::to_string(pace), "--", kWords}, 60);
        bool early = false;
        hands_.onMain([&] { early = web->awaitsFirstPage(); });
        child_.report("typed " + page.name + " at " + std::to_string(pace) + " ms");
        std::string typed;
        hands_.waitFor([&] {
          typed = web->awaitsFirstPage() ? "" : fieldText(*web);
          return typed == kWords;
        }, 45);
        child_.report("early " + page.name + " at " + std::to_string(pace) + " ms " +
                      (early ? "typed before it showed" : "shown too soon") + ", field '" + typed + "'");
        // The views end on the main thread.
        hands_.onMain([&] { web.reset(); });
        if (!page.close()) return fail("the " + page.name + " did not close");
      }
    }
    return 0;
  }

 private:
  // Opens the page and waits for it to show, for where its field lies in the window.
  int measure(const std::string& name, const std::function<std::shared_ptr<WebView>()>& open,
              const std::function<bool()>& close, Point* field) {
    auto web = open();
    if (!web) return fail("the " + name + " did not start loading");
    child_.report("loading " + name);
    if (!hands_.waitFor([&] { return !web->isLoading(); }, 90)) return fail("the " + name + " never showed");
    const bool found = hands_.pageElementPoint([&] { return web; }, kField, field);
    hands_.onMain([&] { web.reset(); });
    if (!found) return fail("the " + name + " has no name field");
    return close() ? 0 : fail("the " + name + " did not close");
  }

  static std::string fieldText(WebView& web) {
    return web.stringByEvaluatingJavaScriptFromString(std::string("(function () { var e = document.getElementById('") +
                                                      kField + "'); return e ? e.value : ''; })()");
  }

  // Main thread only.
  std::shared_ptr<AccountsViewController> accounts() {
    return std::dynamic_pointer_cast<AccountsViewController>(home().modalViewController());
  }
  std::shared_ptr<TwitterLoginPopup> sheet() {
    auto screen = accounts();
    return screen ? screen->loginPopup() : nullptr;
  }

  // Waits for `web` (asked on the main thread) to start loading its first page; null when it does not.
  std::shared_ptr<WebView> loading(const std::function<std::shared_ptr<WebView>()>& web) {
    std::shared_ptr<WebView> found;
    const bool started = hands_.waitFor([&] {
      found = web();
      return found && found->awaitsFirstPage();
    }, 60);
    if (!started) hands_.onMain([&] { found.reset(); });
    return found;
  }

  // Accounts, then Add.
  std::shared_ptr<WebView> openSignIn() {
    if (!hands_.clickUntil([&] { return barItem(home().accountsButton); }, [&] { return accounts() != nullptr; }) ||
        !hands_.clickUntil([&] { auto screen = accounts(); return screen ? barItem(screen->addButton()) : Point{-1, -1}; },
                           [&] { return sheet() != nullptr; }))
      return nullptr;
    return loading([&] {
      auto shown = sheet();
      return shown && shown->isViewLoaded() ? shown->webView() : nullptr;
    });
  }

  bool closeSignIn() {
    hands_.onMain([&] {
      auto shown = sheet();
      if (auto cancel = shown ? shown->navigationItem()->leftBarButtonItem() : nullptr) platform::ui::TestDriver::tap(*cancel);
    });
    if (!hands_.waitFor([&] { return !sheet(); }, 30)) return false;
    hands_.onMain([&] { platform::ui::TestDriver::tap(*accounts()->doneButton()); });
    return hands_.waitFor([&] { return !home().modalViewController(); }, 30);
  }

  std::shared_ptr<WebView> openBrowser() {
    hands_.onMain([&] {
      browser_ = std::make_shared<WebViewController>();
      browser_->setUrl(browserAddress_);
      home().presentModalViewController(browser_, true);
    });
    return loading([&] { return browser_->isViewLoaded() ? browser_->webView : nullptr; });
  }

  bool closeBrowser() {
    hands_.onMain([&] { browser_->dismissView(); });
    const bool closed = hands_.waitFor([&] { return !home().modalViewController(); }, 30);
    hands_.onMain([&] { browser_.reset(); });
    return closed;
  }

  std::string browserAddress_;
  std::shared_ptr<WebViewController> browser_;
};

[[maybe_unused]] const bool earlyPageScenariosRegistered = WindowScript::add<EarlyPage>("early-page-keys-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
