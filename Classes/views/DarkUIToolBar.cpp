/*
 * Marks the toolbar opaque in both constructors and stretches its strip image over the full frame
 * size whenever it is drawn.
 */
#include "Classes/views/DarkUIToolBar.h"

#include "Classes/views/BundleImages.h"

namespace veltrin {

DarkUIToolBar::DarkUIToolBar() { setUp(); }

DarkUIToolBar::DarkUIToolBar(const platform::ui::Rect& frame) : Toolbar(frame) { setUp(); }

void DarkUIToolBar::setUp() { setOpaque(true); }

void DarkUIToolBar::drawRect(const platform::ui::Rect&) {
  BundleImages::drawFilling(kBackgroundImage, frame().size.width, frame().size.height);
}

}  // namespace veltrin
