#pragma once
// Replays a display list onto a Cairo context.
#include <vector>

#include "platform/graphics/DrawCommand.h"

typedef struct _cairo cairo_t;

namespace platform::graphics {

class CairoRenderer {
 public:
  static void render(const std::vector<DrawCommand>& commands, cairo_t* cr);
  // The smallest rectangle (in the commands' space) holding the ink of the texts they draw, glyphs whole
  // wherever they reach past the rectangles the texts were given; empty when they draw no text.
  static Rect textInk(const std::vector<DrawCommand>& commands);
};

}  // namespace platform::graphics
