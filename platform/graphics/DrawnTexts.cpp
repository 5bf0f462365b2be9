/*
 * Links the records open on a thread through outer_, so that texts go to the innermost one alone.
 */
#include "platform/graphics/DrawnTexts.h"

#include <cairo.h>

#include <utility>

namespace platform::graphics {

namespace {
thread_local DrawnTexts* open = nullptr;
}

DrawnTexts::DrawnTexts(std::function<bool(const DrawCommand&)> leavesOut)
    : outer_(open), leavesOut_(std::move(leavesOut)) {
  open = this;
}

// Nested records must go in reverse order of opening, or open would point at the wrong one.
DrawnTexts::~DrawnTexts() { open = outer_; }

bool DrawnTexts::note(const DrawCommand& command, cairo_t* cr) {
  if (!open) return true;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  open->texts_.push_back({command, AffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}});
  return !open->leavesOut_ || !open->leavesOut_(command);
}

}  // namespace platform::graphics
