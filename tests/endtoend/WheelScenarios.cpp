// The child that spins the mouse wheel over a real window: Home, then Mentions (picked with a click on its
// tab), wheeled down to the end of their list with the X server's wheel buttons. Each tells whether the
// older page came once the wheel stopped there, and whether its rows show in the window, wheeled on down,
// as the program draws them. Two more on Home: the wheel with the pane's Next clicked while its scroll holds
// the list, then the wheel to the end, where the older page and the avatars of the rows in view come; and
// the wheel followed by a pull by hand whose refresh puts new rows above, where the rows in view stay.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "Classes/variants/MentionsView.h"
#include "ScreenAgreement.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

class WheelByHand : public WindowScript {
 public:
  WheelByHand(ScenarioChild& child, WindowDriver& hands) : WindowScript(child, hands), agreement_(hands) {}

  int run() {
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    int mentions = -1;
    hands_.onMain([&] {
      for (int i = 0; i < 6; ++i)
        if (dynamic_cast<MentionsView*>(child_.delegate().tabScreen(i))) mentions = i;
    });
    if (mentions < 0) return fail("no mentions tab");
    for (auto [name, tab] : {std::pair<std::string, int>{"home", 0}, {"mentions", mentions}}) {
      if (!selectTab(tab) || !filled(tab)) return fail("the " + name + " list did not fill");
      child_.report(name + " " + wheelToOlderPage(screen(tab)));
    }
    return 0;
  }

 private:
  TimeLineView& screen(int tab) { return dynamic_cast<TimeLineView&>(*child_.delegate().tabScreen(tab)); }

  bool selectTab(int index) { return selectTabByHand(child_, hands_, index); }

  // The tab's first page has come and its request has ended.
  bool filled(int tab) {
    return hands_.waitFor([&] {
      TimeLineView& s = screen(tab);
      return s.isViewLoaded() && !s.twitterClient && s.tableView->numberOfRowsInSection(0) >= 2;
    }, 120);
  }

  // Spins the wheel over the list down to its end and lets it rest there; what comes of it.
  std::string wheelToOlderPage(TimeLineView& s) {
    std::size_t before = 0;
    std::uint64_t oldest = 0;
    Point middle;
    hands_.onMain([&] {
      const auto& list = s.shownList();
      before = list.size();
      oldest = list.back()->ID();
      const Rect shown = s.tableView->convertRectToView(s.tableView->bounds(), nullptr);
      middle = {shown.midX(), shown.midY()};
    });
    Point at;
    if (!hands_.windowPoint(middle, &at)) return "the list is not in the window";
    auto atEnd = [&] { return s.tableView->contentOffset().y >= s.tableView->maximumContentOffset().y; };
    for (int spin = 0; spin < 60 && !hands_.waitFor(atEnd, 0.5); ++spin) hands_.wheel(at, 10);
    if (!hands_.waitFor(atEnd, 10)) return "the wheel did not bring the list to its end";
    if (!hands_.waitFor([&] { return !s.twitterClient && s.shownList().size() > before; }, 45))
      return "nothing older came once the wheel stopped at the end";
    // On down: rows of the older page come into the list's frame.
    hands_.wheel(at, 8);
    auto olderInSight = [&] {
      const Rect shown = s.tableView->convertRectToView(s.tableView->bounds(), nullptr);
      for (const auto& cell : s.tableView->visibleCells()) {
        auto row = std::dynamic_pointer_cast<TimeZoneCell>(cell);
        if (!row || !row->status() || row->status()->ID() >= oldest) continue;
        const Rect frame = row->convertRectToView(row->bounds(), nullptr);
        if (frame.maxY() > shown.minY() && frame.minY() < shown.maxY()) return true;
      }
      return false;
    };
    if (!hands_.waitFor(olderInSight, 30)) return "no older row came into sight";
    std::string detail;
    const double share = agreement_.awaitSame(&detail);
    return share >= ScreenAgreement::kSameScreen ? "older rows drawn" : "the window differs: " + detail;
  }

  ScreenAgreement agreement_;
};

// Home's list worked with the wheel around the program's own animated scrolls and refreshes.
class WheelAroundScrolls : public WindowScript {
 public:
  using WindowScript::WindowScript;

  // The wheel, the pane's Next clicked at once, then the wheel on to the end of the list.
  int nextThenToTheEnd() {
    if (!start()) return 1;
    Point next;
    if (!stripButtonInWindow(TimeLineView::kStripNextTag, &next)) return fail("no Next in the pane");
    if (!nextWhileTheWheelHoldsTheList(next)) return 1;
    child_.report("after next " + avatarsInView());
    std::size_t rows = 0;
    hands_.onMain([&] { rows = home().shownList().size(); });
    auto atEnd = [&] { return home().tableView->contentOffset().y >= home().tableView->maximumContentOffset().y; };
    for (int spin = 0; spin < 60 && !hands_.waitFor(atEnd, 0.5); ++spin) hands_.wheel(listPoint_, 10);
    if (!hands_.waitFor(atEnd, 10)) return fail("the wheel did not bring the list to its end");
    const bool older = hands_.waitFor([&] { return !home().twitterClient && home().shownList().size() > rows; }, 45);
    child_.report(std::string("older page ") + (older ? "came" : "did not come"));
    child_.report("at the end " + avatarsInView());
    return 0;
  }

  // The wheel, then a pull by hand from there down past the list's top, whose refresh puts new rows above
  // the list's: the rows in view stay where the pull left them.
  int refreshAfterTheWheel() {
    if (!start()) return 1;
    hands_.wheel(listPoint_, 4);
    if (!hands_.waitFor([&] { return home().tableView->contentOffset().y > 0 && !moving(); }, 10))
      return fail("the wheel did not scroll the list");
    // The parent puts new statuses at the service meanwhile and says so with a file.
    child_.report("scrolled");
    const char* posted = std::getenv("VELTRIN_E2E_POSTED_FILE");
    if (!posted || !hands_.waitForWindow([&] { return ::access(posted, F_OK) == 0; }, 120))
      return fail("no new statuses were posted");
    std::shared_ptr<MyStatus> first;
    std::size_t rows = 0;
    double offset = 0, firstTop = 0;
    Rect shown;
    hands_.onMain([&] {
      auto& table = *home().tableView;
      rows = home().shownList().size();
      first = home().shownList().front();
      offset = table.contentOffset().y;
      firstTop = table.rectForRow(platform::ui::IndexPath::forRow(0, 0)).minY();
      shown = WindowDriver::onScreen(table);
    });
    // The content follows the pointer: let go this far above the list's top, past the pull's threshold.
    const double letGoAt = TimeLineView::kPullThreshold - 10;
    const Point from{shown.midX(), shown.minY() + 40}, to{from.x, from.y + offset - letGoAt};
    Point fromInWindow, toInWindow;
    if (!hands_.windowPoint(from, &fromInWindow) || !hands_.windowPoint(to, &toInWindow))
      return fail("the list is not in the window");
    // Held still at the end, the pull lets go with no speed.
    hands_.drag(fromInWindow, toInWindow, 0.3);
    // Nothing else refreshes the list meanwhile: a request or new rows come of the pull alone.
    if (!hands_.waitFor([&] { return home().twitterClient || home().shownList().size() > rows; }, 30))
      return fail("the pull started no refresh");
    if (!hands_.waitFor([&] { return !home().twitterClient && !home().isReloading() && !moving(); }, 60))
      return fail("the refresh did not end");
    std::size_t added = 0;
    double firstAfter = 0;
    hands_.onMain([&] {
      auto& list = home().shownList();
      added = list.size() - rows;
      const auto at = std::find(list.begin(), list.end(), first);
      if (at == list.end()) return;
      auto& table = *home().tableView;
      const Rect row = table.rectForRow(platform::ui::IndexPath::forRow(int(at - list.begin()), 0));
      firstAfter = WindowDriver::onScreen(table).minY() + row.minY() - table.contentOffset().y;
    });
    child_.report("refreshed with " + std::to_string(added) + " new");
    // The old first row: between the foot of the header the pull shows while it loads and where the
    // pointer let it go (a reply during the list's way back up to the header leaves it there).
    const double top = shown.minY() + firstTop;
    const double nearest = top + TimeLineView::kLoadingInset, farthest = top - letGoAt;
    const bool stayed = firstAfter >= nearest - 2 && firstAfter <= farthest + 2;
    auto inList = [&](double y) { return std::to_string(std::lround(y - shown.minY())); };
    child_.report(std::string("rows in view ") +
                  (stayed ? "stayed"
                          : "moved: the old first row lies at " + inList(firstAfter) + " in the list, not between " +
                                inList(nearest) + " and " + inList(farthest)));
    return 0;
  }

 private:
  bool moving() {
    auto& table = *home().tableView;
    return table.isDragging() || table.isDecelerating();
  }

  // The window shown, Home filled and its request ended, the pane beside it: where the list lies in the X window.
  bool start() {
    if (!hands_.findWindow()) return fail("the window did not show") == 0;
    child_.report("window");
    if (!hands_.waitFor([&] {
          TimeLineView& s = home();
          return s.isViewLoaded() && !s.twitterClient && s.tableView->numberOfRowsInSection(0) >= 10 &&
                 s.activeStatus && !s.topView->isHidden();
        }, 120))
      return fail("the home list and its pane did not fill") == 0;
    Point middle;
    hands_.onMain([&] {
      const Rect shown = home().tableView->convertRectToView(home().tableView->bounds(), nullptr);
      middle = {shown.midX(), shown.midY()};
    });
    return hands_.windowPoint(middle, &listPoint_) || fail("the list is not in the window") == 0;
  }

  bool stripButtonInWindow(int tag, Point* inWindow) {
    Point centre{-1, -1};
    hands_.onMain([&] {
      auto strip = home().topView->viewWithTag(TimeLineView::kSideStripTag);
      auto button = strip ? strip->viewWithTag(tag) : nullptr;
      if (!button) return;
      const Rect frame = button->convertRectToView(button->bounds(), nullptr);
      centre = {frame.midX(), frame.midY()};
    });
    return centre.x >= 0 && hands_.windowPoint(centre, inWindow);
  }

  // Turns the wheel over the list and clicks Next at once, until Next acts while the wheel's scroll still
  // holds the list (a loaded machine may handle the click after the wheel's burst ended: that try is not
  // the case, and the next one is made, a few at most); reports it, or fails.
  bool nextWhileTheWheelHoldsTheList(Point next) {
    struct Seen {
      bool acted = false;
      bool duringTheWheel = false;
    };
    auto seen = std::make_shared<Seen>();
    // Runs after Next's own action, which leaves the wheel's hold on the list as it was.
    hands_.onMain([&] {
      auto strip = home().topView->viewWithTag(TimeLineView::kSideStripTag);
      auto button = strip ? strip->viewWithTagAs<platform::ui::Button>(TimeLineView::kStripNextTag) : nullptr;
      if (!button) return;
      // Held weakly: the action ends with this call.
      button->addTarget(seen, [record = seen.get(), this](platform::ui::Control&) {
        record->acted = true;
        record->duringTheWheel = home().tableView->isDragging();
      }, platform::ui::Control::TouchUpInside);
    });
    for (int attempt = 0; attempt < kWheelAndNextTries; ++attempt) {
      int before = 0;
      hands_.onMain([&] {
        before = home().activeTweetIndex;
        *seen = {};
      });
      hands_.awaitOwnClick(next);
      hands_.wheelThenClick(listPoint_, 3, next);
      if (!hands_.waitFor([&] { return seen->acted && home().activeTweetIndex == before + 1; }, 30))
        return fail("Next did nothing") == 0;
      if (!hands_.waitFor([&] { return !moving(); }, 10)) return fail("the list stays scrolling after Next") == 0;
      bool during = false;
      hands_.onMain([&] { during = seen->duringTheWheel; });
      if (during) {
        child_.report("next during the wheel");
        return true;
      }
    }
    return fail("Next never acted while the wheel held the list") == 0;
  }
  static constexpr int kWheelAndNextTries = 5;

  // "all shown" once every status row in the list's frame shows its avatar (within a bounded wait), else how many lack it.
  std::string avatarsInView() {
    int missing = 0;
    auto shown = [&] {
      missing = 0;
      auto& table = *home().tableView;
      const Rect frame = table.convertRectToView(table.bounds(), nullptr);
      for (const auto& cell : table.visibleCells()) {
        auto row = std::dynamic_pointer_cast<TimeZoneCell>(cell);
        if (!row || !row->status() || row->status()->pImageURL().text().empty()) continue;
        const Rect at = row->convertRectToView(row->bounds(), nullptr);
        if (at.maxY() <= frame.minY() || at.minY() >= frame.maxY()) continue;
        if (row->avatar()->imageForState(platform::ui::Button::Normal).isNull()) ++missing;
      }
      return missing == 0;
    };
    if (hands_.waitFor(shown, 30)) return "avatars shown";
    return std::to_string(missing) + " avatars missing";
  }

  Point listPoint_;
};

[[maybe_unused]] const bool wheelScenariosRegistered = [] {
  WindowScript::add<WheelByHand>("wheel-to-older-pages");
  WindowScript::add("wheel-around-next", &WheelAroundScrolls::nextThenToTheEnd);
  WindowScript::add("wheel-then-refresh", &WheelAroundScrolls::refreshAfterTheWheel);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
