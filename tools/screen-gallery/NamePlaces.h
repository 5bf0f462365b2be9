#pragma once
// Where the hostile names (support/HostileNames) land as a screen draws them: every text a view on the screen
// draws that holds one is read by its own ink (the view's drawing replayed with it and without it) against the
// frame it was drawn in. The ink stays inside the frame's width and on the side its alignment puts it: a
// left-aligned name starts at the frame's left edge, whatever direction it reads in.
#include <string>
#include <vector>

namespace platform::ui {
class Window;
}

namespace veltrin::gallery {

class NamePlaces {
 public:
  // Points the ink may stand off the frame's edge (a glyph's side bearing, anti-aliasing).
  static constexpr double kSlack = 4;

  struct Finding {
    std::string where;  // the screen class and the path of the view that drew it
    std::string name;   // what the hostile name is
    std::string detail;
  };
  struct Reading {
    int names = 0;  // texts read that hold a hostile name
    std::vector<Finding> findings;
  };

  static Reading read(const std::vector<platform::ui::Window*>& windows);
};

}  // namespace veltrin::gallery
