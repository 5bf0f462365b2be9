#pragma once
// Where a floating panel (a popover, an action sheet shown from a control) goes beside the rectangle it
// points at: on the side of the first allowed arrow direction with room for it, slid along that side to
// stay on the screen. When no allowed side has room, the side with the most is taken and the panel
// shrinks to fit there.
#include "platform/ui/GraphicsTypes.h"

namespace platform::ui {

class BarButtonItem;
class View;

class PopoverPlacement {
 public:
  // Between the content and what it points at: the panel's frame and its arrow.
  static constexpr double kFrame = 8;
  static constexpr double kArrow = 13;
  // Kept free between the panel's frame and the screen's edges.
  static constexpr double kEdge = 2;

  struct Placement {
    Rect frame;             // of the content, in window coordinates
    int arrowDirection = 1; // the Popover::ArrowDirection the arrow takes
  };
  // `arrows` is a mask of Popover::ArrowDirection values; none allowed counts as all.
  static Placement place(const Rect& anchor, Size content, int arrows, const Rect& area);
  // The part of the screen a panel may cover now: the window in the interface's orientation, below
  // the status bar.
  static Rect screenArea();
  // What a panel points at, in window coordinates: the bar item where its bar shows it, else `rect` of
  // `view` (already in window coordinates without a view).
  static Rect anchorInWindow(const BarButtonItem* item, const View* view, const Rect& rect);
  // Where a bar item shows (a toolbar's button or the top item's button of a navigation bar), in window
  // coordinates; empty when it is in no bar on screen.
  static Rect rectOfBarItem(const BarButtonItem& item);
};

}  // namespace platform::ui
