#pragma once
// The pictures and words of the system bar items: toolbar and navigation items 0-23 (some are words,
// the rest small vector glyphs) and the tab items 0-11 (a glyph with a title under it).
#include <string>

#include "platform/display/DrawingKit.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TabBarItem.h"

namespace platform::display {

class BarGlyphs {
 public:
  // The word a system item shows instead of a glyph ("Done", "Cancel", ...); empty for glyph items.
  static std::string systemItemTitle(ui::BarButtonItem::SystemItem item);
  // Draws the glyph of a glyph item centred in `rect`.
  static void drawSystemItem(cairo_t* cr, ui::BarButtonItem::SystemItem item, const Rect& rect, const Color& color);
  static std::string tabItemTitle(ui::TabBarItem::SystemItem item);
  static void drawTabItem(cairo_t* cr, ui::TabBarItem::SystemItem item, const Rect& rect, const Color& color);
};

}  // namespace platform::display
