#pragma once
// One run of a laid-out line: consecutive glyphs of one font and one set of attributes.
#include <cstddef>
#include <memory>

#include "platform/foundation/Range.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextAttributes.h"

namespace platform::graphics {

struct TextRunGlyphs;

class TextRun {
 public:
  // The UTF-16 range of the whole attributed text that the run shows.
  foundation::Range stringRange() const { return range_; }
  const TextAttributes& attributes() const { return attributes_; }
  std::size_t glyphCount() const { return glyphCount_; }
  // Where the run starts, relative to its line's origin, and its advance width.
  double x() const { return x_; }
  double width() const { return width_; }
  // Width, with the ascent, descent and leading of the run's font.
  double typographicBounds(double* ascent, double* descent, double* leading) const;
  // The ink bounds of the glyphs, relative to the line's origin, y upward.
  Rect imageBounds() const { return imageBounds_; }

  const TextRunGlyphs* glyphs() const { return glyphs_.get(); }

 private:
  friend class Framesetter;
  foundation::Range range_;
  TextAttributes attributes_;
  std::size_t glyphCount_ = 0;
  double x_ = 0;
  double width_ = 0;
  double ascent_ = 0, descent_ = 0, leading_ = 0;
  Rect imageBounds_;
  std::shared_ptr<const TextRunGlyphs> glyphs_;
};

}  // namespace platform::graphics
