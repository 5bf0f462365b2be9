#pragma once
// Draws the insides of the controls (buttons with their per-state looks, switches, segmented controls,
// text fields, progress bars, spinners) from their model state, into the control's own surface.
#include "platform/display/DrawingKit.h"
#include "platform/display/StateHash.h"

namespace platform::ui {
class View;
}

namespace platform::display {

class ControlPainter {
 public:
  // False when `view` is not a control this painter draws. `replacesDrawing` is set when the control's
  // own drawing (its recorded drawRect) must not be drawn over what the painter drew.
  static bool paint(cairo_t* cr, ui::View& view, bool& replacesDrawing);
  static void addState(StateHash& hash, const ui::View& view);
};

}  // namespace platform::display
