/*
 * Exposes the measurements and glyphs of one run, which may cover only a slice of a Pango glyph
 * item. Glyphs and font are borrowed from the item, so both views stay valid only as long as it
 * does.
 */
#include "platform/graphics/TextRun.h"

#include <pango/pango.h>

#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLayoutData.h"

namespace platform::graphics {

double TextRun::typographicBounds(double* ascent, double* descent, double* leading) const {
  if (ascent) *ascent = ascent_;
  if (descent) *descent = descent_;
  if (leading) *leading = leading_;
  return width_;
}

PangoFont* TextRun::font() const { return item_ ? item_->item->analysis.font : nullptr; }

// Shifts both arrays by firstGlyph_ without copying: firstGlyph_ 3 and glyphCount_ 2 show the
// item's glyphs 3 and 4. The cluster offsets still count from the item's start, not the slice's.
PangoGlyphString TextRun::glyphView() const {
  PangoGlyphString view{};
  if (!item_) return view;
  view.num_glyphs = glyphCount_;
  view.glyphs = item_->glyphs->glyphs + firstGlyph_;
  view.log_clusters = item_->glyphs->log_clusters + firstGlyph_;
  return view;
}

Rect TextRun::imageBounds() const {
  if (!item_ || glyphCount_ == 0) return Rect(x_, 0, 0, 0);
  auto lock = TextEngine::shared().lock();
  PangoGlyphString view = glyphView();
  PangoRectangle ink;
  pango_glyph_string_extents(&view, font(), &ink, nullptr);
  // Pango's y grows downward from the baseline; the frame's grows upward.
  return Rect(x_ + double(ink.x) / PANGO_SCALE, -double(ink.y + ink.height) / PANGO_SCALE,
              double(ink.width) / PANGO_SCALE, double(ink.height) / PANGO_SCALE);
}

}  // namespace platform::graphics
