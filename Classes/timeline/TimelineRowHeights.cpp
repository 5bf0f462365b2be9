/*
 * Chooses among a status's three heights and the fixed gap height; measuring a list ahead runs the
 * same choice and discards each result.
 */
#include "Classes/timeline/TimelineRowHeights.h"

namespace veltrin {

double TimelineRowHeights::of(MyStatus& status, Shape shape) {
  if (isGap(status)) return kGapRowHeight;
  if (!shape.landscape) return status.portraitHeight();
  return shape.split ? status.landscapeHeight() : status.landscapeHeightList();
}

void TimelineRowHeights::measure(const TimelineList& rows, Shape shape) {
  for (const auto& status : rows)
    if (status) of(*status, shape);
}

}  // namespace veltrin
