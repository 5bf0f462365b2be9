/*
 * Paints one status text under a temporary clip, which the saved graphics state removes again
 * before the row's later drawing.
 */
#include "Classes/views/StatusTextPainter.h"

#include <algorithm>

#include "Classes/store/TweetTextLayout.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin {

void StatusTextPainter::drawInRow(platform::graphics::GraphicsContext& context, std::string_view text,
                                  const platform::graphics::Rect& box, double rowBottom,
                                  const platform::graphics::Font& font) {
  if (text.empty()) return;
  context.saveGState();
  // The clip ends at rowBottom, not at the box's own bottom: a box top of 10 and a rowBottom of 60
  // give 50. A row ending above the box gives 0 instead of a negative height.
  context.clipToRect(platform::graphics::Rect(box.minX(), box.minY(), box.width(), std::max(0.0, rowBottom - box.minY())));
  platform::graphics::StringDrawing::drawInRect(context, text, box, font, platform::graphics::LineBreakMode::WordWrap,
                                                platform::graphics::TextAlignment::Natural,
                                                TweetTextLayout::stretchesToIsolate(text));
  context.restoreGState();
}

}  // namespace veltrin
