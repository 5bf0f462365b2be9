/*
 * Keeps a process-wide list of living windows and a single key window, and settles which view
 * takes a touch. Touches are placed by pointInside and hitTest, and sendEvent then hands them to
 * the views they belong to, by phase. A sheet shuts out the layers below it, while alerts return
 * to the front when another view joins the window. Rotations go to handlers registered by id.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

namespace {
std::vector<Window*>& windows() {
  static std::vector<Window*> list;
  return list;
}
Window* gKeyWindow = nullptr;
}  // namespace

Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::Window(const Rect& frame) : View(frame) { windows().push_back(this); }

Window::~Window() {
  // Runs first, while the window is still listed and may still be key; the lines after it drop
  // both pointers so that neither outlives the window.
  ViewController::windowWillGoAway(*this);
  auto& list = windows();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (gKeyWindow == this) gKeyWindow = nullptr;
}

void Window::setAwaitsFirstFrame(bool awaits) {
  // Only a change from true to false posts. The flag is stored before the post, so an observer
  // that asks awaitsFirstFrame gets the new value.
  const bool shown = awaitsFirstFrame_ && !awaits;
  awaitsFirstFrame_ = awaits;
  if (shown) foundation::NotificationCenter::defaultCenter().post(kDidShowFirstFrameNotification, this);
}

void Window::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

void Window::makeKeyWindow() { gKeyWindow = this; }

bool Window::isKeyWindow() const { return gKeyWindow == this; }

Window* Window::keyWindow() { return gKeyWindow; }

std::vector<Window*> Window::allWindows() { return windows(); }

bool Window::pointInside(Point point, const Event* event) const {
  if (View::pointInside(point, event)) return true;
  if (interfaceOrientation_ != 3 && interfaceOrientation_ != 4) return false;
  // With width and height swapped, a 320 by 480 window also takes the point (400, 100), which its
  // upright bounds leave out.
  Rect b = bounds();
  return Rect(b.minX(), b.minY(), b.height(), b.width()).contains(point);
}

View* Window::hitTest(Point point, const Event* event) {
  View* hit = View::hitTest(point, event);
  const auto& layers = subviews();
  auto sheet = std::find_if(layers.rbegin(), layers.rend(),
                            [](const auto& layer) { return !layer->isHidden() && ViewController::isSheetView(*layer); });
  if (!hit || sheet == layers.rend()) return hit;
  View* layer = hit;
  while (layer && layer->superview() != this) layer = layer->superview();
  if (!layer) return nullptr;  // the window itself, beside everything
  // Searches from the top layer down to the sheet, leaving the sheet out. With subviews screen,
  // sheet, alert, a hit in the alert is found and stands, one in the sheet passes the second test,
  // and one in the screen becomes null.
  auto at = std::find_if(layers.rbegin(), sheet, [layer](const auto& shown) { return shown.get() == layer; });
  return at == sheet && layer != sheet->get() ? nullptr : hit;
}

void Window::didAddSubview(View& view) {
  // A new alert is left where it was added; raising the other alerts now would put them over it.
  if (dynamic_cast<AlertView*>(&view)) return;
  for (const auto& alert : AlertView::visibleAlerts())
    if (alert->superview() == this) bringSubviewToFront(alert.get());
}

int Window::addRotationHandler(RotationHandler handler) {
  int id = nextHandlerId_++;
  rotationHandlers_[id] = std::move(handler);
  return id;
}

void Window::removeRotationHandler(int id) { rotationHandlers_.erase(id); }

void Window::deliverRotation(int orientation, double duration) {
  auto handlers = rotationHandlers_;  // a handler may add or remove handlers
  // The count check skips a handler that an earlier one removed during this round; one added
  // meanwhile waits for the next rotation.
  for (auto& [id, handler] : handlers)
    if (rotationHandlers_.count(id) && handler) handler(orientation, duration);
}

void Window::sendEvent(const Event& event, Touch::Phase phase) {
  // Shared pointers keep the targets alive even if a handler takes one out of the tree. A view
  // with several touches is listed once and gets them in one call.
  std::vector<std::shared_ptr<View>> targets;
  for (const auto& touch : event.allTouches)
    if (auto view = touch.view(); view && std::find(targets.begin(), targets.end(), view) == targets.end())
      targets.push_back(view);
  for (auto& view : targets) {
    auto touches = event.touchesForView(view.get());
    switch (phase) {
      case Touch::Phase::Began: view->touchesBegan(touches, event); break;
      case Touch::Phase::Moved:
      case Touch::Phase::Stationary: view->touchesMoved(touches, event); break;
      case Touch::Phase::Ended: view->touchesEnded(touches, event); break;
      case Touch::Phase::Cancelled: view->touchesCancelled(touches, event); break;
    }
  }
}

}  // namespace platform::ui
