/*
 * Works out in whole pixels how large the window may be and where its frame's corner goes, keeping
 * no state. The size is that of the window alone, while the places count the frame's sides in, so
 * callers pass the same frame throughout.
 */
#include "platform/display/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace platform::display {

WindowFit::Pixels WindowFit::size(Size points, Rect workArea, Frame frame) {
  if (points.width <= 0 || points.height <= 0) return {};
  const double roomWidth = workArea.width() - frame.left - frame.right;
  const double roomHeight = workArea.height() - frame.top - frame.bottom;
  // An empty work area, as before the window has a surface, leaves the points unscaled.
  if (roomWidth <= 0 || roomHeight <= 0) return {int(points.width), int(points.height)};
  // 768 x 1024 points in a room of 1000 x 900 scale by 900 / 1024, giving 675 x 900.
  const double scale = std::min({1.0, roomWidth / points.width, roomHeight / points.height});
  return {int(std::floor(points.width * scale)), int(std::floor(points.height * scale))};
}

WindowFit::Place WindowFit::inside(Place at, Pixels window, Rect workArea, Frame frame) {
  const int outerWidth = window.width + frame.left + frame.right;
  const int outerHeight = window.height + frame.top + frame.bottom;
  auto within = [](int from, int length, double areaFrom, double areaLength) {
    const int first = int(std::ceil(areaFrom));
    const int last = int(std::floor(areaFrom + areaLength)) - length;
    // A frame longer than the area starts at its near edge; std::clamp needs first <= last.
    return last < first ? first : std::clamp(from, first, last);
  };
  return {within(at.x, outerWidth, workArea.minX(), workArea.width()),
          within(at.y, outerHeight, workArea.minY(), workArea.height())};
}

WindowFit::Place WindowFit::centreOf(Place at, Pixels window, Frame frame) {
  return {at.x + (window.width + frame.left + frame.right) / 2, at.y + (window.height + frame.top + frame.bottom) / 2};
}

WindowFit::Place WindowFit::around(Place centre, Pixels window, Rect workArea, Frame frame) {
  // Halved as in centreOf, so an unchanged size gets its old corner back before clamping.
  const Place middle = centreOf({0, 0}, window, frame);
  return inside({centre.x - middle.x, centre.y - middle.y}, window, workArea, frame);
}

}  // namespace platform::display
