#pragma once
// A map view's tiles in a picture drawn without a window: its region as the raster viewport that holds
// it, each tile from the map tile store at the zoom nearest the drawing's pixels, the ground colour where
// a tile is not in (yet). In the window the map engine's widget shows the map instead.
#include "platform/display/DrawingKit.h"
#include "platform/display/StateHash.h"

namespace platform::ui {
class View;
}

namespace platform::display {

class MapPainter {
 public:
  // The colour of land not drawn yet.
  static Color ground() { return Color(0.91, 0.9, 0.86); }
  // Into the map view's surface at `scale` pixels per point; false for other views.
  static bool paint(cairo_t* cr, ui::View& view, double scale);
  static void addState(StateHash& hash, const ui::View& view);
};

}  // namespace platform::display
