// The child that spins the mouse wheel over a real window: Home, then Mentions (picked with a click on its
// tab), wheeled down to the end of their list with the X server's wheel buttons. Each tells whether the
// older page came once the wheel stopped there, and whether its rows show in the window, wheeled on down,
// as the program draws them. Two more on Home: the wheel, the pane's Next at once, then the wheel to the
// end, where the older page and the avatars of the rows in view come; and the wheel followed by a refresh
// whose new rows go above, where the rows in view stay where they were.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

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
    int before = 0;
    hands_.onMain([&] { before = home().activeTweetIndex; });
    hands_.wheel(listPoint_, 3);
    hands_.click(next);
    if (!hands_.waitFor([&] { return home().activeTweetIndex == before + 1; }, 30)) return fail("Next did nothing");
    if (!hands_.waitFor([&] { return !moving(); }, 10)) return fail("the list stays scrolling after Next");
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

  // The wheel, then a refresh whose reply puts new rows above the list's: the rows in view stay put.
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
    std::shared_ptr<MyStatus> top;
    double topY = 0;
    std::size_t rows = 0;
    hands_.onMain([&] {
      rows = home().shownList().size();
      std::tie(top, topY) = topRow();
      home().getTimeline();
    });
    if (!top) return fail("no row in view");
    if (!hands_.waitFor([&] { return !home().twitterClient; }, 60)) return fail("the refresh did not end");
    std::size_t added = 0;
    std::shared_ptr<MyStatus> after;
    double afterY = 0;
    hands_.waitFor([&] {
      added = home().shownList().size() - rows;
      std::tie(after, afterY) = topRow();
      return !moving();
    }, 10);
    child_.report("refreshed with " + std::to_string(added) + " new");
    const bool stayed = after == top && std::abs(afterY - topY) < 1;
    child_.report(std::string("rows in view ") + (stayed ? "stayed" : "moved"));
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

  // The first row whose top lies in the list's frame, and where (window points).
  std::pair<std::shared_ptr<MyStatus>, double> topRow() {
    auto& table = *home().tableView;
    const Rect shown = table.convertRectToView(table.bounds(), nullptr);
    std::shared_ptr<MyStatus> best;
    double bestY = 0;
    for (const auto& cell : table.visibleCells()) {
      auto row = std::dynamic_pointer_cast<TimeZoneCell>(cell);
      if (!row || !row->status()) continue;
      const double y = row->convertRectToView(row->bounds(), nullptr).minY();
      if (y >= shown.minY() && (!best || y < bestY)) {
        best = row->status();
        bestY = y;
      }
    }
    return {best, bestY};
  }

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
