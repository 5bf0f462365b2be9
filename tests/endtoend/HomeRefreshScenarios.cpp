// The children that watch Home refresh on a real window as a person would, touching nothing but what a
// person touches. A start while the service is down, with the window drawn at once or only after the
// launch's failures have landed: the word the window shows, and Home's rows coming by themselves once the
// service is back. A pull whose answer is held while the person turns to another tab and back: the header
// is closed when Home shows again.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/PullHeaderView.h"
#include "Classes/timeline/TimeLineView.h"
#include "LaunchFailureWords.h"
#include "LaunchWhileDown.h"
#include "NoticeOnScreen.h"
#include "ScreenAgreement.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

class HomeRefreshByHand : public WindowScript {
 public:
  HomeRefreshByHand(ScenarioChild& child, WindowDriver& hands) : WindowScript(child, hands), agreement_(hands) {}

  // Launched while the service is down: the word the window shows before Home asks again, then the rows the
  // parent posts once the service is back, with nothing touched.
  int startWhileDown(NoticeOnScreen& notice) {
    if (!hands_.findWindow()) return fail("the window did not show");
    notice.holdLooksIn(hands_);
    const std::string word = wordBeforeNextRefresh(notice);
    child_.report("window");
    child_.report("word " + word);
    if (word != "none") child_.report(notice.gone() ? "notice gone" : "notice stays");

    std::size_t rowsBefore = 0;
    hands_.onMain([&] { rowsBefore = child_.delegate().statuses().size(); });
    child_.report("ready");
    if (!awaitParent("VELTRIN_E2E_SERVICE_BACK_FILE")) return fail("the service did not come back");
    // One refresh period, and as much again for a loaded machine to answer it.
    int period = 0;
    hands_.onMain([&] { period = child_.delegate().refreshMode; });
    const bool came = hands_.waitFor([&] {
      return child_.delegate().statuses().size() >= rowsBefore + kPostedWhileDown && !home().twitterClient &&
             home().tableView->numberOfRowsInSection(0) == static_cast<int>(child_.delegate().statuses().size());
    }, period * 60.0 * 2);
    if (!came) return fail("Home did not come back by itself");
    child_.report("rows came by themselves, " + drawn());
    return 0;
  }

  // A pull held at the service while the person goes to Mentions: back on Home, the header is closed.
  int pullAcrossTabChange() {
    if (int failed = windowWithHomeRows()) return failed;
    if (!hands_.waitFor([&] { return !home().twitterClient && !moving(); }, 120))
      return fail("Home's first refresh did not end");
    child_.report("ready to hold");
    if (!awaitParent("VELTRIN_E2E_HELD_FILE")) return fail("the service did not start holding");
    // The program's kept connections led to the service before its restart.
    hands_.onMain([] { platform::net::ConnectionPool::current().closeAll(); });

    Point from, to;
    hands_.onMain([&] { home().tableView->setContentOffset({0, home().tableView->minimumContentOffset().y}, false); });
    if (!hands_.windowPoint(listPoint(0.15), &from)) return fail("the list is not in the window");
    to = {from.x, from.y + 220};
    const char* when = std::getenv("VELTRIN_E2E_BACK");
    const std::string back = when ? when : "";
    const bool backEarly = back == "before the answer";
    if (back == "away during the glide") {
      // The tab clicked a tenth of a second after the pull lets go, as a quick person moves on.
      Point tab;
      if (!hands_.windowPoint(tabPoint(1), &tab)) return fail("the tab bar is not in the window");
      hands_.flickThenClick(from, to, tab);
      if (!hands_.waitFor([&] { return home().twitterClient && headerState() == PullHeaderLoading; }, 30))
        return fail("the pull did not refresh");
      child_.report("pulled");
      if (!hands_.waitFor([&] { return child_.delegate().tabBarController()->selectedIndex() == 1; }, 30))
        return fail("Mentions did not open");
    } else {
      hands_.drag(from, to);
      if (!hands_.waitFor([&] { return home().twitterClient && headerState() == PullHeaderLoading; }, 30))
        return fail("the pull did not refresh");
      child_.report("pulled");
      if (!selectTabByHand(child_, hands_, 1)) return fail("Mentions did not open");
    }
    if (backEarly) {
      // Back while the refresh is still out, once what the pull set moving has come to rest.
      if (!hands_.waitFor([&] { return !moving(); }, 30)) return fail("the list never came to rest");
      if (!selectTabByHand(child_, hands_, 0)) return fail("Home did not open again");
    }
    child_.report("away");
    if (!awaitParent("VELTRIN_E2E_RELEASED_FILE")) return fail("the answer was never released");
    if (!hands_.waitFor([&] { return !home().twitterClient; }, 60)) return fail("the pull's answer never came");
    if (!backEarly && !selectTabByHand(child_, hands_, 0)) return fail("Home did not open again");

    // The way back of the inset takes 0.2 s; a loaded machine draws it late.
    std::string header;
    hands_.waitFor([&] { return (header = headerNow()) == "closed"; }, 30);
    child_.report("header " + header + ", " + drawn());
    return 0;
  }

  static constexpr std::size_t kPostedWhileDown = 3;
  // How long a failure notice stays up.
  static constexpr double kNoticeSeconds = 1.0;

 private:
  // Waits until the parent has made the file named by `variable`.
  bool awaitParent(const char* variable) {
    const char* path = std::getenv(variable);
    return path && hands_.waitForWindow([&] { return ::access(path, F_OK) == 0; }, 240);
  }

  // The word of the failure notice the X window shows, watched from the window's start until the refresh
  // timer first fires (a later notice could be the timer's refresh's); "none" when none showed.
  std::string wordBeforeNextRefresh(NoticeOnScreen& notice) {
    double firstTick = 0;
    hands_.askQuietly([&] {
      const auto& timer = child_.delegate().updateTweetsTimer();
      firstTick = timer ? timer->fireDate() : platform::foundation::Clock::monotonic();
      return true;
    });
    return notice.read([&] { return platform::foundation::Clock::monotonic() >= firstTick; }, 240);
  }

  bool moving() {
    auto& table = *home().tableView;
    return table.isDragging() || table.isDecelerating();
  }

  // A screen point `share` of the way down the list's frame, in its middle across (main thread).
  Point listPoint(double share) {
    Point at;
    hands_.onMain([&] {
      const Rect shown = WindowDriver::onScreen(*home().tableView);
      at = {shown.midX(), shown.minY() + shown.height() * share};
    });
    return at;
  }

  // The middle of the tab bar's item at `index` on the screen.
  Point tabPoint(int index) {
    Point at;
    hands_.onMain([&] {
      auto& bar = *child_.delegate().tabBarController()->tabBar();
      auto item = bar.convertRectToView(platform::display::ChromeLayout::tabBarItems(bar).at(std::size_t(index)), nullptr);
      at = {item.midX(), item.midY()};
    });
    return at;
  }

  static PullHeaderView* headerOf(platform::ui::TableView& table) {
    for (const auto& sub : table.subviews())
      if (auto* header = dynamic_cast<PullHeaderView*>(sub.get())) return header;
    return nullptr;
  }
  int headerState() {
    auto* header = headerOf(*home().tableView);
    return header ? header->state() : -1;
  }

  // Main thread: "closed" when none of the pull header shows above the list's first row in the window and
  // the list is at rest; else how much shows, with its line and the list's place.
  std::string headerNow() {
    auto& table = *home().tableView;
    auto* header = headerOf(table);
    if (!header) return "missing";
    if (!table.window()) return "not on the screen";
    const Rect drawnAt = WindowDriver::onScreen(*header);
    const Rect shown = WindowDriver::onScreen(table);
    const double open = std::max(0.0, std::min(drawnAt.maxY(), shown.maxY()) - std::max(drawnAt.minY(), shown.minY()));
    if (open < 1 && !moving()) return "closed";
    return "open " + std::to_string(static_cast<int>(open)) + " points (\"" + header->statusLabel().text() +
           "\", offset " + std::to_string(static_cast<int>(table.contentOffset().y)) + ", inset " +
           std::to_string(static_cast<int>(table.contentInset().top)) + (moving() ? ", moving)" : ")");
  }

  std::string drawn() {
    std::string detail;
    return agreement_.awaitSame(&detail) >= ScreenAgreement::kSameScreen ? "drawn" : "the window differs: " + detail;
  }

  ScreenAgreement agreement_;
};

[[maybe_unused]] const bool homeRefreshScenariosRegistered = [] {
  ScenarioChild::add("start-while-down", [](ScenarioChild& child) {
    // On a slow first start the window draws a good while later than a notice's second.
    stageLaunchFailuresBeforeFirstFrame(child,
                                        std::getenv("VELTRIN_E2E_SLOW_WINDOW") ? 2 * HomeRefreshByHand::kNoticeSeconds : 0);
    NoticeOnScreen notice({ownLaunchFailure(0)});
    WindowDriver driver(child);
    // The parent ends a child silent for a minute; the refresh timer's period is one.
    driver.tellWhileWaiting([&child] { child.report("still waiting"); });
    return driver.run(
        [&child, &notice](WindowDriver& hands) { return HomeRefreshByHand(child, hands).startWhileDown(notice); });
  });
  WindowScript::add("pull-across-tab-change", &HomeRefreshByHand::pullAcrossTabChange);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend

