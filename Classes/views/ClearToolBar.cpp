#include "Classes/views/ClearToolBar.h"

#include "Classes/views/BundleImages.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin {

ClearToolBar::ClearToolBar() { setUp(); }

ClearToolBar::ClearToolBar(const platform::ui::Rect& frame) : Toolbar(frame) { setUp(); }

void ClearToolBar::setUp() {
  setOpaque(false);
  setTranslucent(true);
  setBackgroundColor(platform::graphics::Color::clear());
}

void ClearToolBar::drawRect(const platform::ui::Rect&) {
  auto context = platform::graphics::GraphicsContext::currentContext();
  platform::graphics::Image image = BundleImages::named(kBackgroundImage);
  if (!context || image.isNull()) return;
  context->drawImage(image, platform::ui::Rect(0, 0, frame().size.width, frame().size.height));
}

}  // namespace veltrin
