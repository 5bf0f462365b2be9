/*
 * Computes where a floating panel's content goes and where its anchor is in the window. place()
 * tries the allowed arrow directions in a fixed order, letting sideFor() work out the frame and
 * free length on each side. The anchor comes from a view's rectangle or, for a bar item, from a
 * search down the view tree of each window. No state is kept, so a caller repeats the calls after
 * the layout or orientation changes.
 */
#include "platform/ui/PopoverPlacement.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Distances are measured from the content, not from the panel's outer frame: 8 + 2 = 10 points to
// the screen's edge, and 8 + 13 = 21 to the anchor.
constexpr double kInset = PopoverPlacement::kFrame + PopoverPlacement::kEdge;
constexpr double kGap = PopoverPlacement::kFrame + PopoverPlacement::kArrow;

// The content's frame on one side of the anchor, and how much of its length along the arrow fits there.
struct Side {
  Rect frame;
  double room = 0;   // the longest the content may be towards the screen's edge
  double wanted = 0;
};

// Centres the length, then pushes it inside the limits: centre 760, length 320 and limits 10 to
// 758 give 600, cut to 438. If the length does not fit at all, the low limit wins.
double slide(double centre, double length, double low, double high) {
  double start = centre - length / 2;
  return std::max(low, std::min(start, high - length));
}

// Applying it twice gives the rectangle back, so sideFor() uses it both on the way in and on the
// way out.
Rect transposed(const Rect& r) { return Rect(r.origin.y, r.origin.x, r.size.height, r.size.width); }

// Worked out for a panel above or below the anchor; beside it is the same with the axes swapped.
Side sideFor(int direction, Rect anchor, Size content, Rect area) {
  bool beside = direction == Popover::ArrowLeft || direction == Popover::ArrowRight;
  if (beside) {
    anchor = transposed(anchor);
    area = transposed(area);
    content = Size{content.height, content.width};
  }
  // An arrow up or left: the panel lies after the anchor along the axis.
  bool after = direction == Popover::ArrowUp || direction == Popover::ArrowLeft;
  Side side;
  // Shrinking across the arrow's axis is not counted in room, so a side can pass as fitting with
  // narrowed content.
  double width = std::min(content.width, std::max(0.0, area.width() - 2 * kInset));
  double x = slide(anchor.midX(), width, area.minX() + kInset, area.maxX() - kInset);
  double top = after ? anchor.maxY() + kGap : area.minY() + kInset;
  double bottom = after ? area.maxY() - kInset : anchor.minY() - kGap;
  side.room = std::max(0.0, bottom - top);
  side.wanted = content.height;
  double height = std::min(content.height, side.room);
  // Shrunken content stays next to the anchor. With an anchor from y 100 to 130 in an area
  // starting at y 20, the side above runs from 30 to 79, so content 400 high becomes 49 high at y
  // 30.
  side.frame = Rect(x, after ? top : bottom - height, width, height);
  if (beside) side.frame = transposed(side.frame);
  return side;
}

// Searches depth first and skips hidden subtrees. An empty rectangle means not found, and the
// search goes on.
Rect findBarItem(View& view, const BarButtonItem& item) {
  if (view.isHidden()) return {};
  if (auto* toolbar = dynamic_cast<Toolbar*>(&view)) {
    // Pending layout is done first, so the item views have their current frames when converted.
    toolbar->layoutIfNeeded();
    for (auto& shown : toolbar->items()) {
      if (shown.get() != &item) continue;
      auto itemView = shown->customView() ? shown->customView() : shown->itemView();
      if (itemView && itemView->superview()) return itemView->convertRectToView(itemView->bounds(), nullptr);
    }
  }
  if (auto* bar = dynamic_cast<NavigationBar*>(&view)) {
    Rect rect = bar->rectForBarButtonItem(item);
    if (!rect.isEmpty()) return bar->convertRectToView(rect, nullptr);
  }
  for (auto& sub : view.subviews())
    if (Rect found = findBarItem(*sub, item); !found.isEmpty()) return found;
  return {};
}

}  // namespace

PopoverPlacement::Placement PopoverPlacement::place(const Rect& anchor, Size content, int arrows, const Rect& area) {
  if ((arrows & Popover::ArrowAny) == 0) arrows = Popover::ArrowAny;
  Placement best;
  // Below any real share, so the first allowed side is taken even when it has no room.
  double bestShare = -1;
  for (int direction : {Popover::ArrowUp, Popover::ArrowDown, Popover::ArrowLeft, Popover::ArrowRight}) {
    if ((arrows & direction) == 0) continue;
    Side side = sideFor(direction, anchor, content, area);
    // The first side that fits wins, even if a later one has more room.
    if (side.room >= side.wanted) return {side.frame, direction};
    // Compared as a share because height and width needs differ: 200 of 320 points (0.625) beats
    // 300 of 600 (0.5). A tie keeps the earlier direction.
    double share = side.wanted > 0 ? side.room / side.wanted : 0;
    if (share > bestShare) {
      bestShare = share;
      best = {side.frame, direction};
    }
  }
  return best;
}

Rect PopoverPlacement::screenArea() {
  return ViewController::interfaceFrame(Application::shared().statusBarOrientation());
}

Rect PopoverPlacement::anchorInWindow(const BarButtonItem* item, const View* view, const Rect& rect) {
  // An item found in no bar gives an empty rectangle; the view and rect are not tried instead.
  if (item) return rectOfBarItem(*item);
  return view ? view->convertRectToView(rect, nullptr) : rect;
}

Rect PopoverPlacement::rectOfBarItem(const BarButtonItem& item) {
  for (Window* window : Window::allWindows())
    if (Rect found = findBarItem(*window, item); !found.isEmpty()) return found;
  return {};
}

}  // namespace platform::ui
