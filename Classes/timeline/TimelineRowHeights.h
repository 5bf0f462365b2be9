#pragma once
// How high a timeline row is: a gap row a fixed height, a status as high as its text laid out at the
// width its orientation and the split give. Each status keeps its heights once measured, so a list's rows
// may be measured ahead, on another thread, and the list then finds them.
#include "Classes/store/MyStatus.h"
#include "Classes/store/StoreAppServices.h"

namespace veltrin {

class TimelineRowHeights {
 public:
  struct Shape {
    bool landscape = true;
    bool split = false;  // landscape with the list beside the pane at its narrower width
  };
  static constexpr double kGapRowHeight = 100;

  static bool isGap(const MyStatus& status) { return status.isFave() == -1; }
  // The shape the application's current orientation (1 when landscape) and split setting (1 when on) give.
  static Shape shapeFor(int currentOrientation, int split) { return {currentOrientation == 1, split == 1}; }
  static double of(MyStatus& status, Shape shape);
  // Measures every row for `shape`; each status keeps its height. On another thread, nothing else may
  // touch those statuses meanwhile.
  static void measure(const TimelineList& rows, Shape shape);
};

}  // namespace veltrin
