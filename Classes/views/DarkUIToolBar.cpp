#include "Classes/views/DarkUIToolBar.h"

#include "Classes/views/BundleImages.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin {

DarkUIToolBar::DarkUIToolBar() { setUp(); }

DarkUIToolBar::DarkUIToolBar(const platform::ui::Rect& frame) : Toolbar(frame) { setUp(); }

void DarkUIToolBar::setUp() { setOpaque(true); }

void DarkUIToolBar::drawRect(const platform::ui::Rect&) {
  auto context = platform::graphics::GraphicsContext::currentContext();
  platform::graphics::Image image = BundleImages::named(kBackgroundImage);
  if (!context || image.isNull()) return;
  context->drawImage(image, platform::ui::Rect(0, 0, frame().size.width, frame().size.height));
}

}  // namespace veltrin
