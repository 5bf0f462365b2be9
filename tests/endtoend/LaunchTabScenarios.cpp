// The child that looks at the tab a launch lands on, on a real window, before anything is touched: on the
// Lists tab with no list chosen, the picker is up with the account's lists, and the X window shows what
// the program drew. Then it reads where the window shows the picker: at the start, and once more after the
// picker was closed and the tab chosen again by hand, each as the part of the tab's screen that differs
// from the tab without its picker.
#include <algorithm>
#include <cstdlib>

#include "Classes/lists/MyLists.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "ScreenAgreement.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {
namespace {

constexpr int kListsTab = 4;

// A picture of the window's screen area: its size in the window's pixels and its colours row by row.
struct Picture {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint32_t> colours;
};

bool near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(difference) > 24) return false;
  }
  return true;
}

class ListsAtLaunch : public WindowScript {
 public:
  ListsAtLaunch(ScenarioChild& child, WindowDriver& hands) : WindowScript(child, hands), agreement_(hands) {}

  int run() {
    hands_.tellWhileWaiting([this] { child_.report("still waiting"); });
    if (!hands_.findWindow()) return fail("the window did not show");
    int selected = -1;
    hands_.onMain([&] {
      if (const auto& tabs = child_.delegate().tabBarController()) selected = tabs->selectedIndex();
    });
    child_.report("tab " + std::to_string(selected));
    const bool listed = pickerListed();
    child_.report(listed ? "picker lists" : "picker none");
    if (!listed) return 0;
    std::string detail;
    const double share = agreement_.awaitSame(&detail);
    child_.report(share >= ScreenAgreement::kSameScreen ? "window drawn" : "window differs: " + detail);

    const Picture atStart = picture();
    // Closed by a tap beside it, where the lists tab shows nothing.
    if (!hands_.clickUntil([&] { return besidePicker(); }, [&] { return !pickerUp(); })) return fail("the picker stayed up");
    const Picture without = picture();
    if (!selectTabByHand(child_, hands_, 0) || !selectTabByHand(child_, hands_, kListsTab))
      return fail("the tabs could not be chosen by hand");
    if (!pickerListed()) return fail("choosing the tab opened no picker");
    const Picture chosen = picture();
    child_.report("picker at start " + differing(atStart, without));
    child_.report("picker after choice " + differing(chosen, without));
    return 0;
  }

 private:
  bool pickerUp() { return inPopover<MyLists>() != nullptr; }

  bool pickerListed() {
    std::shared_ptr<MyLists> picker;
    const bool listed = hands_.waitFor(
        [&] {
          picker = inPopover<MyLists>();
          return picker && picker->isViewLoaded() && !picker->twitterClient &&
                 picker->tableView->numberOfRowsInSection(0) > 0;
        },
        120);
    hands_.onMain([&] { picker.reset(); });  // screens go on the main thread
    return listed;
  }

  // Main thread: a point of the lists tab's screen that no picker covers, whichever side it stands on.
  platform::ui::Point besidePicker() {
    const auto& tabs = child_.delegate().tabBarController();
    if (!tabs || !tabs->isViewLoaded()) return {-1, -1};
    const auto bounds = WindowDriver::onScreen(*tabs->view());
    for (const auto& popover : platform::ui::Popover::visiblePopovers()) {
      const auto panel = WindowDriver::onScreen(*popover->containerView());
      const platform::ui::Point right{(panel.maxX() + bounds.maxX()) / 2, bounds.midY()};
      if (bounds.maxX() - panel.maxX() > 40) return right;
      return {(bounds.minX() + panel.minX()) / 2, bounds.midY()};
    }
    return {-1, -1};
  }

  // The lists tab's own screen, between the status bar, whose clock may turn meanwhile, and the tab bar,
  // whose badges a visit of another tab may change.
  Picture picture() {
    platform::ui::Rect area;
    hands_.onMain([&] {
      const auto& tabs = child_.delegate().tabBarController();
      if (!tabs || tabs->viewControllers().size() <= std::size_t{kListsTab}) return;
      const auto& lists = tabs->viewControllers()[std::size_t{kListsTab}];
      if (lists->isViewLoaded()) area = WindowDriver::onScreen(*lists->view());
    });
    platform::ui::Point from, to;
    Picture shot;
    if (!hands_.windowPoint({area.minX(), area.minY()}, &from) || !hands_.windowPoint({area.maxX(), area.maxY()}, &to))
      return shot;
    shot.x = static_cast<int>(from.x);
    shot.y = static_cast<int>(from.y);
    shot.width = static_cast<int>(to.x - from.x);
    shot.height = static_cast<int>(to.y - from.y);
    shot.colours = hands_.pixels(from, shot.width, shot.height);
    if (shot.colours.size() != static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height))
      shot.colours.clear();
    return shot;
  }

  // "x,y,width,height" in the window's pixels of where two pictures of the same area differ; "unread" when
  // either could not be read, "none" when they agree.
  static std::string differing(const Picture& a, const Picture& b) {
    if (a.colours.empty() || b.colours.empty() || a.width != b.width || a.height != b.height) return "unread";
    int left = a.width, top = a.height, right = -1, bottom = -1;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x);
        if (near(a.colours[at], b.colours[at])) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    if (right < 0) return "none";
    return std::to_string(a.x + left) + "," + std::to_string(a.y + top) + "," + std::to_string(right - left + 1) + "," +
           std::to_string(bottom - top + 1);
  }

  ScreenAgreement agreement_;
};

[[maybe_unused]] const bool launchTabScenariosRegistered = WindowScript::add<ListsAtLaunch>("lists-at-launch");

}  // namespace
}  // namespace veltrin::endtoend
