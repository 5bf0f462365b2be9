/*
 * Both constructors make the toolbar translucent with a clear background, so what lies behind can
 * show through wherever the image, stretched to the full frame size, is transparent.
 */
#include "Classes/views/DarkBottomUIToolBar.h"

#include "Classes/views/BundleImages.h"

namespace veltrin {

DarkBottomUIToolBar::DarkBottomUIToolBar() { setUp(); }

DarkBottomUIToolBar::DarkBottomUIToolBar(const platform::ui::Rect& frame) : Toolbar(frame) { setUp(); }

void DarkBottomUIToolBar::setUp() {
  setOpaque(false);
  setTranslucent(true);
  setBackgroundColor(platform::graphics::Color::clear());
}

void DarkBottomUIToolBar::drawRect(const platform::ui::Rect&) {
  BundleImages::drawFilling(kBackgroundImage, frame().size.width, frame().size.height);
}

}  // namespace veltrin
