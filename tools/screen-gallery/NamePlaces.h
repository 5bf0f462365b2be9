#pragma once
// Where the hostile names (support/HostileNames) land as a screen draws them: every text the windows draw
// that holds one (a view's own drawing, and what the display's painters draw: navigation titles, bar
// buttons, search bars) is read by its own ink on the screen (the screen drawn with it and without it)
// against its frame: the bounds of the view that drew it, or the box a painter gave it. The ink stays inside
// the frame's width and on the side its alignment puts it (a left-aligned name starts at the frame's left
// edge, whatever direction it reads in); above and below, it reaches no further past the frame than a
// glyph does (no second line under a one-line frame); and the glyphs show whole, none cut at the frame's
// edges (the same text drawn on its own inks no further). A text that shows only in part away from its
// frame's edges (under a sheet or popover, scrolled half out of its list) is not judged on that screen.
#include <string>
#include <vector>

namespace platform::ui {
class Window;
}

namespace veltrin::gallery {

class NamePlaces {
 public:
  // Points the ink may stand off the frame's edge beside it (a glyph's side bearing, anti-aliasing).
  static constexpr double kSlack = 4;
  // How far past the frame's top and bottom the ink of a line may reach, in lines of its font (accents
  // above, descenders below the line box, which may itself be higher than the frame).
  static constexpr double kLineReach = 0.5;

  struct Finding {
    std::string where;  // the screen class and the path of the view that drew it
    std::string name;   // what the hostile name is
    std::string detail;
  };
  struct Reading {
    int names = 0;  // texts read (and judged) that hold a hostile name
    std::vector<Finding> findings;
  };

  static Reading read(const std::vector<platform::ui::Window*>& windows);
};

}  // namespace veltrin::gallery
