#pragma once
// Replays a display list onto a Cairo context.
#include <vector>

#include "platform/graphics/DrawCommand.h"

typedef struct _cairo cairo_t;

namespace platform::graphics {

class CairoRenderer {
 public:
  static void render(const std::vector<DrawCommand>& commands, cairo_t* cr);
};

}  // namespace platform::graphics
