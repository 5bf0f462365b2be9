#pragma once
// Draws tables and their cells: the grouped background, plain section headers, separators, the selected
// row, accessories, the delete control and confirmation, the section index, and the scroll indicators
// of any scroll view while it moves.
#include "platform/display/DrawingKit.h"
#include "platform/display/StateHash.h"

namespace platform::ui {
class View;
}

namespace platform::display {

class ListPainter {
 public:
  // Into the view's cached surface, under its subviews.
  static bool paint(cairo_t* cr, ui::View& view);
  static void addState(StateHash& hash, const ui::View& view);
  // Above the subviews each frame, in the view's frame coordinates (what stays put while content scrolls).
  static void paintOverlay(cairo_t* cr, ui::View& view);
  // Over the subviews, drawn into a second cached surface (accessory, delete control, index).
  static bool paintForeground(cairo_t* cr, ui::View& view);
  // Whether paintForeground draws anything for `view`, asked before a surface is made for it.
  static bool hasForeground(ui::View& view);

  static constexpr double kIndexWidth = 20;
};

}  // namespace platform::display
