#pragma once
// One line of a laid-out frame. Positions are relative to the line's origin (its baseline at its left
// edge); y grows upward, as in the platform's text frames.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextRun.h"

typedef struct _PangoLayoutLine PangoLayoutLine;

namespace platform::graphics {

struct TextLayoutData;

class TextLine {
 public:
  // The UTF-16 range of the whole attributed text on this line, trailing blanks and line break included.
  foundation::Range stringRange() const { return range_; }
  const std::vector<TextRun>& runs() const { return runs_; }
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  double leading() const { return leading_; }
  double width() const { return width_; }
  // Returns the width and fills the ascent, descent and leading (each pointer may be null).
  double typographicBounds(double* ascent, double* descent, double* leading) const;
  // The ink bounds of the line's glyphs, y upward.
  Rect imageBounds() const;

  // The x offset of the caret before the character at `index` (an index of the whole text); indexes
  // before the line give its start, after it its end. `secondaryOffset` gets the other caret of a
  // direction boundary (the same as the primary otherwise).
  double offsetForStringIndex(std::size_t index, double* secondaryOffset = nullptr) const;
  // The index of the caret position nearest to `position` (its x relative to the line's origin).
  std::size_t stringIndexForPosition(Point position) const;

 private:
  friend class Framesetter;
  foundation::Range range_;
  std::vector<TextRun> runs_;
  double ascent_ = 0, descent_ = 0, leading_ = 0, width_ = 0;
  std::shared_ptr<const TextLayoutData> data_;
  PangoLayoutLine* line_ = nullptr;  // owned by data_'s layout
};

}  // namespace platform::graphics
