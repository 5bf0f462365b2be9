/*
 * Makes the toolbar non-opaque with a clear background in both constructors, then paints its image
 * over the full frame size, whatever rectangle drawRect is given.
 */
#include "Classes/views/ClearToolBar.h"

#include "Classes/views/BundleImages.h"

namespace veltrin {

ClearToolBar::ClearToolBar() { setUp(); }

ClearToolBar::ClearToolBar(const platform::ui::Rect& frame) : Toolbar(frame) { setUp(); }

void ClearToolBar::setUp() {
  setOpaque(false);
  setTranslucent(true);
  setBackgroundColor(platform::graphics::Color::clear());
}

void ClearToolBar::drawRect(const platform::ui::Rect&) {
  BundleImages::drawFilling(kBackgroundImage, frame().size.width, frame().size.height);
}

}  // namespace veltrin
