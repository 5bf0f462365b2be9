#pragma once
// Draws the bars: toolbars, navigation bars (title, back button and items), tab bars (items with their
// badges), search bars (field, cancel button, scope bar) and the status bar along the screen's top.
#include <string>

#include "platform/display/DrawingKit.h"
#include "platform/display/StateHash.h"

namespace platform::ui {
class BarButtonItem;
class View;
}

namespace platform::display {

class BarPainter {
 public:
  static bool paint(cairo_t* cr, ui::View& view);
  static void addState(StateHash& hash, const ui::View& view);
  // The tint a toolbar, navigation bar or search bar is drawn in.
  static Color tint(const ui::View& bar);
  // What the items of a toolbar, navigation bar or search bar lie on: the mean colour the bar shows,
  // its gradient with whatever the bar draws itself over it (a light strip over a dark tint).
  static Color itemBackdrop(const ui::View& bar);
  // The opacity a view of a bar is composed with: a disabled item's custom view shows dimmed, as the
  // bar's own items do; every other view keeps its own.
  static double customViewOpacity(const ui::View& view);
  // An item's face in `rect`: its word (a title, or a system item's), else its glyph or image, in `ink`.
  static void paintItemFace(cairo_t* cr, const ui::BarButtonItem& item, const Rect& rect, const DrawingKit::BarInk& ink,
                            bool drawsTitle);
  // The status bar across `width` points: the time in the middle, the battery on the right, the
  // network-activity spinner on the left while requests run; its style is the application's.
  static void paintStatusBar(cairo_t* cr, double width, const std::string& time);
  static void addStatusBarState(StateHash& hash);
  // The thin upload bar across `width` points with its top at `top`: filled to `fraction` (0-1) in the
  // selection blue over a pale track.
  static void paintUploadProgress(cairo_t* cr, double width, double top, double fraction);
  static constexpr double kStatusBarHeight = 20;
  static constexpr double kUploadBarHeight = 3;
};

}  // namespace platform::display
