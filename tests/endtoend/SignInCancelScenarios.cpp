// The child that opens the sign-in sheet from the accounts screen and cancels it while the sheet's request
// token is still on its way, on a real window: for each host the parent names (the stand-in holding the
// request, a host that never answers, one that sends a byte a second) and each pause before Cancel, it then
// closes the accounts screen and clicks a tab, and tells how soon the X screen showed the tab's change and
// whether the tab was selected.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/OAuth.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;

class CancelWhileSigningIn : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    // "name=host,..." from the parent.
    std::istringstream hosts(std::getenv("VELTRIN_E2E_SIGNIN_HOSTS") ? std::getenv("VELTRIN_E2E_SIGNIN_HOSTS") : "");
    int tab = 1;
    for (std::string entry; std::getline(hosts, entry, ',');) {
      const std::string name = entry.substr(0, entry.find('=')), host = entry.substr(entry.find('=') + 1);
      for (double pause : {0.0, 0.2, 2.0}) {
        if (int failed = cancelThenClickTab(name, host, pause, tab)) return failed;
        tab = tab == 1 ? 3 : 1;
      }
    }
    child_.report("done");
    return 0;
  }

 private:
  // The accounts screen Home's button presented (main thread).
  std::shared_ptr<AccountsViewController> accountsScreen() {
    return std::dynamic_pointer_cast<AccountsViewController>(home().modalViewController());
  }

  int cancelThenClickTab(const std::string& name, const std::string& host, double pause, int tab) {
    const std::string what = name + " " + std::to_string(int(pause * 1000)) + "ms";
    if (!selectTabByHand(child_, hands_, 0)) return fail(what + ": Home was not selected");
    // The accounts screen from Home's button, then its Add: the sheet asks the host for a request token.
    hands_.onMain([&] { platform::ui::TestDriver::tap(*home().accountsButton); });
    std::shared_ptr<AccountsViewController> screen;
    if (!hands_.waitFor([&] { return (screen = accountsScreen()) && screen->isViewLoaded(); }, 30))
      return fail(what + ": no accounts screen");
    std::shared_ptr<TwitterLoginPopup> sheet;
    hands_.onMain([&] {
      screen->oAuth()->setEndpoints(OAuth::Endpoints{host, host, host});
      platform::ui::TestDriver::tap(*screen->addButton());
      sheet = screen->loginPopup();
    });
    if (!sheet) return fail(what + ": Add opened no sheet");
    const auto opened = Steady::now();
    auto cancelItem = [&] { return barItem(sheet->navigationItem()->leftBarButtonItem()); };
    // A person's pause on the sheet, counted from its opening (the click waits for Cancel to show).
    std::this_thread::sleep_for(
        std::chrono::duration<double>(std::max(0.0, pause - secondsSince(opened))));

    if (!hands_.clickUntil(cancelItem, [&] { return !screen->loginPopup(); })) return fail(what + ": Cancel left the sheet open");
    sheet.reset();  // the sheet ends on the main thread
    hands_.onMain([&] { platform::ui::TestDriver::tap(*screen->doneButton()); });
    if (!hands_.waitFor([&] { return !home().modalViewController(); }, 30))
      return fail(what + ": Done left the accounts screen up");
    screen.reset();

    // One click on the tab, and the X screen read until the tab's item looks otherwise.
    Point item{-1, -1}, at{-1, -1};
    hands_.onMain([&] {
      auto& bar = *child_.delegate().tabBarController()->tabBar();
      item = middle(bar.convertRectToView(platform::display::ChromeLayout::tabBarItems(bar).at(std::size_t(tab)), nullptr));
    });
    if (!hands_.windowPoint(item, &at)) return fail(what + ": no tab on the window");
    if (!hands_.awaitShownFrame()) return fail(what + ": no frame reached the screen");
    const Point corner{at.x - kPatch / 2, at.y - kPatch / 2};
    const auto before = hands_.pixels(corner, kPatch, kPatch);
    if (before.empty()) return fail(what + ": the tab's item could not be read");
    hands_.awaitOwnClick(at);
    hands_.click(at);
    const auto clicked = Steady::now();
    double seen = -1;
    while (seen < 0 && secondsSince(clicked) < kSeenSeconds) {
      const auto now = hands_.pixels(corner, kPatch, kPatch);
      if (!now.empty() && now != before) seen = secondsSince(clicked);
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool selected = false;
    hands_.onMain([&] { selected = child_.delegate().tabBarController()->selectedIndex() == tab; });
    child_.report("case " + what + " tab " + (seen < 0 ? std::string("unseen") : std::to_string(int(seen * 1000)) + "ms") +
                  (selected ? " selected" : " not selected"));
    return 0;
  }

  using Steady = std::chrono::steady_clock;
  static double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
  }

  // The square read around the tab item's middle, and how long the screen is watched for its change.
  static constexpr int kPatch = 24;
  static constexpr double kSeenSeconds = 20;
};

[[maybe_unused]] const bool signInCancelRegistered = WindowScript::add<CancelWhileSigningIn>("sign-in-cancel");

}  // namespace
}  // namespace veltrin::endtoend
