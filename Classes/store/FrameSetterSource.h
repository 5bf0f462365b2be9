#pragma once
// Anything whose text the status text view can draw: it answers its laid-out text, whose runs carry the
// markers "isLink", "isUsername" and "isHashtag".
#include <memory>

#include "platform/graphics/Framesetter.h"

namespace veltrin {

class FrameSetterSource {
 public:
  virtual ~FrameSetterSource() = default;
  virtual std::shared_ptr<const platform::graphics::Framesetter> getFrameSetter() = 0;
};

}  // namespace veltrin
