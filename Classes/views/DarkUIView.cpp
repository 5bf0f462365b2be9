#include "Classes/views/DarkUIView.h"

#include "Classes/views/BundleImages.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin {

DarkUIView::DarkUIView() { setUp(); }

DarkUIView::DarkUIView(const platform::ui::Rect& frame) : View(frame) { setUp(); }

void DarkUIView::setUp() {}

void DarkUIView::drawRect(const platform::ui::Rect&) {
  auto context = platform::graphics::GraphicsContext::currentContext();
  platform::graphics::Image image = BundleImages::named(kBackgroundImage);
  if (!context || image.isNull()) return;
  context->drawImage(image, platform::ui::Rect(0, 0, frame().size.width, frame().size.height));
}

}  // namespace veltrin
