/*
 * Hit-tests the key window at a screen point and asks the web view found there whether its first
 * page is still awaited.
 */
#include "platform/display/UnshownPages.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace platform::display {

bool UnshownPages::at(graphics::Point screen) {
  ui::Window* window = ui::Window::keyWindow();
  if (!window || !ui::AlertView::visibleAlerts().empty()) return false;
  ui::View* hit = window->hitTest(window->convertPointFromWindow(screen), nullptr);
  // The hit may lie inside a web view; the nearest one upwards decides.
  for (ui::View* view = hit; view; view = view->superview())
    if (auto* web = dynamic_cast<ui::WebView*>(view)) return web->awaitsFirstPage();
  return false;
}

}  // namespace platform::display
