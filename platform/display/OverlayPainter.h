#pragma once
// Draws what floats above the screens: alerts, action sheets, the frame and arrow of popovers, map pins
// with their callouts, and the dimming behind page and form sheets and alerts.
#include "platform/display/DrawingKit.h"
#include "platform/display/StateHash.h"

namespace platform::ui {
class View;
}

namespace platform::display {

class OverlayPainter {
 public:
  // Into the view's cached surface.
  static bool paint(cairo_t* cr, ui::View& view);
  static void addState(StateHash& hash, const ui::View& view);
  // Outside the view's bounds, before it is drawn (popover frames and arrows), in frame coordinates.
  static void paintUnderlay(cairo_t* cr, ui::View& view);
  // Outside the view's bounds, after it (callouts), in frame coordinates.
  static void paintAbove(cairo_t* cr, ui::View& view);
  // Whether the window dims what lies below `view` (a page or form sheet, an alert).
  static bool dimsBelow(const ui::View& view);
};

}  // namespace platform::display
