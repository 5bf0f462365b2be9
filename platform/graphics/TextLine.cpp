/*
 * Answers measuring and caret queries for one line of a Pango layout. Index queries pass from
 * UTF-16 index to source byte to layout byte and back, through the shared layout data, while
 * holding the engine's lock. A line without a Pango line behind it gives empty bounds, offset 0 or
 * the start of its range.
 */
#include "platform/graphics/TextLine.h"

#include <pango/pango.h>

#include <algorithm>

#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLayoutData.h"

namespace platform::graphics {

double TextLine::typographicBounds(double* ascent, double* descent, double* leading) const {
  if (ascent) *ascent = ascent_;
  if (descent) *descent = descent_;
  if (leading) *leading = leading_;
  return width_;
}

Rect TextLine::imageBounds() const {
  if (!line_) return {};
  auto lock = TextEngine::shared().lock();
  PangoRectangle ink;
  pango_layout_line_get_extents(line_, &ink, nullptr);
  // Pango's y grows downward from the baseline: ink from -10 with height 12 becomes y = -2, two
  // points below the baseline.
  return Rect(double(ink.x) / PANGO_SCALE, -double(ink.y + ink.height) / PANGO_SCALE, double(ink.width) / PANGO_SCALE,
              double(ink.height) / PANGO_SCALE);
}

double TextLine::offsetForStringIndex(std::size_t index, double* secondaryOffset) const {
  if (secondaryOffset) *secondaryOffset = 0;
  if (!line_ || !data_) return 0;
  auto lock = TextEngine::shared().lock();
  const char* text = pango_layout_get_text(data_->layout);
  int start = line_->start_index, end = line_->start_index + line_->length;
  std::size_t full = data_->source->byteOffset(index);
  // Text before the laid-out part maps to -1, which the next test takes to the line's start; the
  // unsigned difference would wrap.
  long local = full < data_->byteBase ? -1 : long(data_->toLayout(full - data_->byteBase));
  int x = 0;
  if (local <= start) {
    pango_layout_line_index_to_x(line_, start, FALSE, &x);
  } else if (local >= end) {
    if (end > start) {
      // The end is the trailing edge of the line's last character, since the byte at `end` is no
      // longer part of this line. An empty line keeps x at 0.
      const char* last = g_utf8_find_prev_char(text + start, text + end);
      pango_layout_line_index_to_x(line_, int(last - text), TRUE, &x);
    }
  } else {
    pango_layout_line_index_to_x(line_, int(local), FALSE, &x);
  }
  double offset = double(x) / PANGO_SCALE;
  if (secondaryOffset) *secondaryOffset = offset;
  return offset;
}

std::size_t TextLine::stringIndexForPosition(Point position) const {
  if (!line_ || !data_) return range_.location;
  auto lock = TextEngine::shared().lock();
  const char* text = pango_layout_get_text(data_->layout);
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(line_, int(position.x * PANGO_SCALE), &index, &trailing);
  const char* at = text + index;
  const char* lineEnd = text + line_->start_index + line_->length;
  // Pango counts `trailing` in characters, not bytes, so the caret steps over whole UTF-8
  // characters and stops at the line's end.
  for (int i = 0; i < trailing && at < lineEnd; ++i) at = g_utf8_next_char(at);
  std::size_t local = std::size_t(std::min(at, lineEnd) - text);
  return data_->source->utf16Offset(data_->byteBase + data_->toSource(local));
}

}  // namespace platform::graphics
