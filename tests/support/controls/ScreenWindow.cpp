/*
 * Puts a view controller's screen in a new key window and taps its controls by query.
 */
#include "support/controls/ScreenWindow.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace veltrin::testing {

ScreenWindow::ScreenWindow(std::shared_ptr<platform::ui::ViewController> screen)
    : window_(std::make_shared<platform::ui::Window>()) {
  window_->makeKeyAndVisible();
  platform::ui::ViewController::setRootViewController(*window_, std::move(screen));
}

// Runs while `window_` is still held, so the controllers are told before the window is released.
ScreenWindow::~ScreenWindow() { platform::ui::ViewController::windowWillGoAway(*window_); }

bool ScreenWindow::tap(const ControlFinder::Query& query) { return ControlFinder::find(*window_, query).tap(); }

}  // namespace veltrin::testing
