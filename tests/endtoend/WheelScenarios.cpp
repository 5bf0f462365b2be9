// The child that spins the mouse wheel over a real window: Home, then Mentions (picked with a click on its
// tab), wheeled down to the end of their list with the X server's wheel buttons. Each tells whether the
// older page came once the wheel stopped there, and whether its rows show in the window, wheeled on down,
// as the program draws them.
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "Classes/variants/MentionsView.h"
#include "ScenarioChild.h"
#include "ScreenAgreement.h"
#include "TabBarByHand.h"
#include "WindowDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

class WheelByHand {
 public:
  WheelByHand(ScenarioChild& child, WindowDriver& hands) : child_(child), hands_(hands), agreement_(hands) {}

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
  int fail(const std::string& why) {
    child_.report("failed: " + why);
    return 1;
  }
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

  ScenarioChild& child_;
  WindowDriver& hands_;
  ScreenAgreement agreement_;
};

int wheelToOlderPages(ScenarioChild& child) {
  WindowDriver driver(platform::ui::Application::shared());
  return driver.run([&child](WindowDriver& hands) { return WheelByHand(child, hands).run(); });
}

[[maybe_unused]] const bool registered = [] {
  ScenarioChild::add("wheel-to-older-pages", wheelToOlderPages);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
