/*
 * Cuts an area down by its covers: the running list of parts goes through one cover after another,
 * and each part a cover overlaps is replaced by up to four pieces. The pieces of one part share no
 * area, so the parts stay disjoint throughout.
 */
#include "platform/display/UncoveredParts.h"

#include <algorithm>

namespace platform::display {

using graphics::Rect;

std::vector<Rect> UncoveredParts::of(const Rect& area, const std::vector<Rect>& covers) {
  std::vector<Rect> parts;
  if (!area.isEmpty()) parts.push_back(area.standardized());
  for (const Rect& cover : covers) {
    if (parts.empty()) break;
    parts = less(parts, cover);
  }
  return parts;
}

std::vector<Rect> UncoveredParts::less(const std::vector<Rect>& parts, const Rect& cover) {
  std::vector<Rect> left;
  const Rect c = cover.standardized();
  for (const Rect& part : parts) {
    const double x0 = std::max(part.minX(), c.minX()), x1 = std::min(part.maxX(), c.maxX());
    const double y0 = std::max(part.minY(), c.minY()), y1 = std::min(part.maxY(), c.maxY());
    // Rectangles that merely touch give x1 == x0 or y1 == y0, so the part stays whole.
    if (x1 <= x0 || y1 <= y0 || c.isEmpty()) {
      left.push_back(part);
      continue;
    }
    // A part 10 by 10 at 0,0 less a cover 4 by 5 at 2,3 leaves 10x3, 2x5, 4x5 and 10x2: 80 of 100.
    const Rect pieces[] = {
        Rect(part.minX(), part.minY(), part.width(), y0 - part.minY()),  // above
        Rect(part.minX(), y0, x0 - part.minX(), y1 - y0),                // before
        Rect(x1, y0, part.maxX() - x1, y1 - y0),                         // after
        Rect(part.minX(), y1, part.width(), part.maxY() - y1),           // below
    };
    for (const Rect& piece : pieces)
      if (piece.size.width > 0 && piece.size.height > 0) left.push_back(piece);
  }
  return left;
}

Rect UncoveredParts::bounds(const std::vector<Rect>& parts) {
  if (parts.empty()) return {};
  double x0 = parts[0].minX(), y0 = parts[0].minY(), x1 = parts[0].maxX(), y1 = parts[0].maxY();
  for (const Rect& part : parts) {
    x0 = std::min(x0, part.minX());
    y0 = std::min(y0, part.minY());
    x1 = std::max(x1, part.maxX());
    y1 = std::max(y1, part.maxY());
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace platform::display
