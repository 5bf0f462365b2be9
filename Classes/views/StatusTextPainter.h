#pragma once
// A status's text painted straight into a row's own drawing, for the rows painted in one pass.
#include <string_view>

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin {

class StatusTextPainter {
 public:
  // In one font and the context's fill colour, wrapped in `box`, its links, names and tags read as isolated
  // runs and a right-to-left paragraph set against the box's right edge, as in the laid-out rows, and nothing of it drawn outside the box above `rowBottom` (a pile of
  // accents, a cluster wider than the row). TweetTextLayout::heightInRow measures it so.
  static void drawInRow(platform::graphics::GraphicsContext& context, std::string_view text,
                        const platform::graphics::Rect& box, double rowBottom, const platform::graphics::Font& font);
};

}  // namespace veltrin
