#pragma once
// A frame of laid-out attributed text, made by a Framesetter: the lines that fit into the frame's
// rectangle, each with its origin. As in the platform's text frames, the rectangle's coordinates grow
// upward: the first line sits at the top (largest y), and drawing expects a context flipped to match.
#include <memory>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextLine.h"

namespace platform::graphics {

class TextLayout {
 public:
  const Rect& frameRect() const { return rect_; }
  // The range asked for, and the part of it that fitted.
  foundation::Range stringRange() const { return range_; }
  foundation::Range visibleStringRange() const { return visible_; }
  const std::vector<TextLine>& lines() const { return lines_; }
  // Each line's baseline origin relative to the frame rectangle's origin, y upward.
  const std::vector<Point>& lineOrigins() const { return origins_; }

 private:
  friend class Framesetter;
  Rect rect_;
  foundation::Range range_;
  foundation::Range visible_;
  std::vector<TextLine> lines_;
  std::vector<Point> origins_;
};

}  // namespace platform::graphics
