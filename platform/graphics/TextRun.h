#pragma once
// One run of a laid-out line: consecutive glyphs of one font and one set of attributes.
#include <cstddef>
#include <memory>

#include "platform/foundation/Range.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextAttributes.h"

typedef struct _PangoGlyphItem PangoGlyphItem;
typedef struct _PangoGlyphString PangoGlyphString;
typedef struct _PangoFont PangoFont;

namespace platform::graphics {

struct TextLayoutData;

class TextRun {
 public:
  // The UTF-16 range of the whole attributed text that the run shows.
  foundation::Range stringRange() const { return range_; }
  const TextAttributes& attributes() const { return *attributes_; }
  std::size_t glyphCount() const { return std::size_t(glyphCount_); }
  // Where the run starts, relative to its line's origin, and its advance width.
  double x() const { return x_; }
  double width() const { return width_; }
  // Width, with the ascent, descent and leading of the run's font.
  double typographicBounds(double* ascent, double* descent, double* leading) const;
  // The ink bounds of the glyphs, relative to the line's origin, y upward.
  Rect imageBounds() const;

  // For drawing, with the text engine's lock held: the run's font and a view of its glyphs (valid while
  // the run's frame lives; never freed by the caller).
  PangoFont* font() const;
  PangoGlyphString glyphView() const;

 private:
  friend class Framesetter;
  foundation::Range range_;
  const TextAttributes* attributes_ = nullptr;  // in the frame's attributed string
  double x_ = 0;
  double width_ = 0;
  double ascent_ = 0, descent_ = 0, leading_ = 0;
  std::shared_ptr<const TextLayoutData> data_;
  PangoGlyphItem* item_ = nullptr;  // owned by data_'s layout
  int firstGlyph_ = 0;
  int glyphCount_ = 0;
};

}  // namespace platform::graphics
