/*
 * Stretches the background image over the view's full frame size on each draw; setUp has nothing
 * to configure here.
 */
#include "Classes/views/DarkUIView.h"

#include "Classes/views/BundleImages.h"

namespace veltrin {

DarkUIView::DarkUIView() { setUp(); }

DarkUIView::DarkUIView(const platform::ui::Rect& frame) : View(frame) { setUp(); }

void DarkUIView::setUp() {}

void DarkUIView::drawRect(const platform::ui::Rect&) {
  BundleImages::drawFilling(kBackgroundImage, frame().size.width, frame().size.height);
}

}  // namespace veltrin
