/*
 * Registers itself as the replay observer while it lives, follows the transform state through each
 * display list handed to it, notes the texts under that state, and hands back a shortened list
 * when some are to be left out.
 */
#include "DrawnTexts.h"

#include <cairo.h>

#include <cmath>
#include <utility>

namespace veltrin::gallery {

using platform::graphics::AffineTransform;
using platform::graphics::DrawCommand;
using platform::graphics::GraphicsContext;

// outer_ keeps what observeReplays returned and the destructor puts it back, so nested records
// must close in the reverse order of opening.
DrawnTexts::DrawnTexts(std::function<bool(const DrawCommand&)> leavesOut)
    : outer_(GraphicsContext::observeReplays(this)), leavesOut_(std::move(leavesOut)) {}

DrawnTexts::~DrawnTexts() { GraphicsContext::observeReplays(outer_); }

std::optional<std::vector<DrawCommand>> DrawnTexts::replaying(const std::vector<DrawCommand>& commands, cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // The transforms the list concatenates as it is replayed (those that cannot be inverted are not).
  std::vector<AffineTransform> transforms{AffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}};
  bool leftOut = false;
  for (const DrawCommand& c : commands) {
    using K = DrawCommand::Kind;
    // The copy lets the matching restore drop later concatenations. The first entry is never
    // popped, so back() stays valid after a surplus restore.
    if (c.kind == K::SaveState) transforms.push_back(transforms.back());
    if (c.kind == K::RestoreState && transforms.size() > 1) transforms.pop_back();
    if (c.kind == K::ConcatTransform) {
      const double determinant = c.transform.a * c.transform.d - c.transform.b * c.transform.c;
      if (std::isfinite(determinant) && determinant != 0) transforms.back() = c.transform.concat(transforms.back());
    }
    if (c.kind != K::DrawText) continue;
    texts_.push_back({c, transforms.back()});
    leftOut = leftOut || (leavesOut_ && leavesOut_(c));
  }
  if (!leftOut) return std::nullopt;
  std::vector<DrawCommand> kept;
  // leftOut is true only if leavesOut_ is set, so it needs no test here. It is asked again, so it
  // must answer the same both times.
  for (const DrawCommand& c : commands)
    if (c.kind != DrawCommand::Kind::DrawText || !leavesOut_(c)) kept.push_back(c);
  return kept;
}

}  // namespace veltrin::gallery
