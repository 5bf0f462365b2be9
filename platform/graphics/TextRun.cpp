#include "platform/graphics/TextRun.h"

namespace platform::graphics {

double TextRun::typographicBounds(double* ascent, double* descent, double* leading) const {
  if (ascent) *ascent = ascent_;
  if (descent) *descent = descent_;
  if (leading) *leading = leading_;
  return width_;
}

}  // namespace platform::graphics
