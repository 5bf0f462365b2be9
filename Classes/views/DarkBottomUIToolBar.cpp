#include "Classes/views/DarkBottomUIToolBar.h"

#include "Classes/views/BundleImages.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin {

DarkBottomUIToolBar::DarkBottomUIToolBar() { setUp(); }

DarkBottomUIToolBar::DarkBottomUIToolBar(const platform::ui::Rect& frame) : Toolbar(frame) { setUp(); }

void DarkBottomUIToolBar::setUp() {
  setOpaque(false);
  setTranslucent(true);
  setBackgroundColor(platform::graphics::Color::clear());
}

void DarkBottomUIToolBar::drawRect(const platform::ui::Rect&) {
  auto context = platform::graphics::GraphicsContext::currentContext();
  platform::graphics::Image image = BundleImages::named(kBackgroundImage);
  if (!context || image.isNull()) return;
  context->drawImage(image, platform::ui::Rect(0, 0, frame().size.width, frame().size.height));
}

}  // namespace veltrin
