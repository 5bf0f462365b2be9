/*
 * Gives an avatar button its loaded image for states 0 and 1 and plays a short ease-in reveal on
 * the button's layer.
 */
#include "Classes/timeline/RowAvatars.h"

#include "platform/ui/LayerAnimation.h"

namespace veltrin {

void RowAvatars::reveal(platform::ui::Button& avatar, const platform::graphics::Image& image) {
  using platform::ui::LayerAnimation;
  // A button that already has an image keeps it, so a repeated call plays no second reveal.
  if (!avatar.imageForState(0).isNull()) return;
  avatar.setImage(image, 0);
  avatar.setImage(image, 1);
  avatar.layer().addAnimation(
      LayerAnimation::transition(LayerAnimation::kTypeReveal, 0.2, LayerAnimation::kTimingEaseIn),
      LayerAnimation::kTypeReveal);
}

}  // namespace veltrin
