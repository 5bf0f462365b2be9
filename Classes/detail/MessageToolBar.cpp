#include "Classes/detail/MessageToolBar.h"

#include "platform/graphics/GraphicsContext.h"

namespace veltrin {

using platform::graphics::Color;

MessageToolBar::MessageToolBar(const platform::ui::Rect& frame) : Toolbar(frame) {}

void MessageToolBar::setLook(bool light, const std::optional<Color>& darkTint) {
  // The platform keeps a tint once given, so the light look paints over it instead.
  if (!light && darkTint) setTintColor(*darkTint);
  lightStrip_ = light;
  setNeedsDisplay();
}

void MessageToolBar::drawRect(const platform::ui::Rect&) {
  if (!lightStrip_) return;
  auto context = platform::graphics::GraphicsContext::currentContext();
  if (!context) return;
  const auto size = bounds().size;
  context->setFillColor(Color::fromWhite(0.93));
  context->fillRect({0, 0, size.width, size.height});
  context->setFillColor(Color::fromWhite(0.72));
  context->fillRect({0, size.height - 1, size.width, 1});
}

}  // namespace veltrin
