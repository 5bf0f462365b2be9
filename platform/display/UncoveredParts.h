#pragma once
// What shows of an area once rectangles drawn over it are left out, as a few disjoint rectangles: each
// cover splits a part it overlaps into the full-width bands above and below it and the pieces beside it,
// so what lies above, below and to either side of a cover in an area's middle all stays.
#include <vector>

#include "platform/graphics/Rect.h"

namespace platform::display {

class UncoveredParts {
 public:
  // `area` less every one of `covers`, in the order given; empty when nothing of it is left.
  static std::vector<graphics::Rect> of(const graphics::Rect& area, const std::vector<graphics::Rect>& covers);
  // `parts` less `cover`.
  static std::vector<graphics::Rect> less(const std::vector<graphics::Rect>& parts, const graphics::Rect& cover);
  // The smallest rectangle holding all of `parts`; empty when there are none.
  static graphics::Rect bounds(const std::vector<graphics::Rect>& parts);
};

}  // namespace platform::display
