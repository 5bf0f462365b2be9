/*
 * Shows one of several child controllers above a tab bar and keeps the index, the bar's items and
 * the view tree in step. Taps arrive through the bar's handler at userSelectTab, which consults
 * the delegate and calls select; code reaches select directly. Both select and setViewControllers
 * begin the appearance transitions, swap the views, lay out and then end the transitions. The
 * first screen's view may be held back until launch has finished, and while it waits no child
 * counts as visible.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

// The children can outlive this controller, so their link to it is cleared. A token of zero means
// that no launch observer is registered.
TabBarController::~TabBarController() {
  if (launchToken_) foundation::NotificationCenter::defaultCenter().removeObserver(launchToken_);
  for (auto& controller : controllers_) controller->setParentViewController(nullptr);
}

const std::shared_ptr<TabBar>& TabBarController::tabBar() {
  installTapHandler();
  return tabBar_;
}

// The constructor cannot do this, because weak_from_this is empty until a shared_ptr owns the
// object. tabBar() and loadView() therefore both try, and the flag makes the first success final.
void TabBarController::installTapHandler() {
  if (tapHandlerInstalled_) return;
  std::weak_ptr<Responder> weak = weak_from_this();
  if (weak.expired()) return;  // not yet owned; installed on the next use
  // The controller owns the bar and the bar owns this handler, so a strong capture would form a
  // cycle that keeps both alive.
  tabBar_->setTapHandler([weak](int index) {
    if (auto self = std::dynamic_pointer_cast<TabBarController>(weak.lock())) self->userSelectTab(index);
  });
  tapHandlerInstalled_ = true;
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  if (selectedIndex_ < 0 || std::size_t(selectedIndex_) >= controllers_.size()) return nullptr;
  return controllers_[std::size_t(selectedIndex_)];
}

std::vector<std::shared_ptr<ViewController>> TabBarController::visibleChildViewControllers() const {
  if (waitsForWindow_) return {};
  if (auto selected = selectedViewController()) return {selected};
  return {};
}

// Tells layoutContainedViews whether to leave the selected screen's view unloaded for now. The
// wait starts only when there is no key window and the selected view is not loaded, and
// waitedForWindow_ limits it to once in the controller's life.
bool TabBarController::selectedWaitsForWindow() {
  if (waitsForWindow_) return true;
  if (waitedForWindow_ || Window::keyWindow()) return false;
  auto selected = selectedViewController();
  if (!selected || selected->isViewLoaded()) return false;
  // The window lays out once the launch has finished, at the latest when its turn of the run loop ends.
  waitsForWindow_ = waitedForWindow_ = true;
  std::weak_ptr<Responder> weak = weak_from_this();
  auto show = [weak] {
    if (auto self = std::dynamic_pointer_cast<TabBarController>(weak.lock())) self->showWaitingSelected();
  };
  launchToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
      this, Application::kDidFinishLaunchingNotification, nullptr, [show](const foundation::Notification&) { show(); });
  // Whichever comes first, the notification or this posted call, shows the screen; the other finds
  // waitsForWindow_ cleared and returns.
  foundation::RunLoop::main().post(show);
  return true;
}

void TabBarController::showWaitingSelected() {
  if (!waitsForWindow_) return;
  // Must be cleared before the layout below, which would otherwise stop at selectedWaitsForWindow
  // and leave the screen out.
  waitsForWindow_ = false;
  foundation::NotificationCenter::defaultCenter().removeObserver(launchToken_);
  launchToken_ = 0;
  auto keep = sharedAs<TabBarController>();
  auto selected = selectedViewController();
  if (!selected) return;
  // The child missed its share of the container's transition while it waited, so it is begun here.
  // It is ended here only if the container has already appeared.
  const bool appearing = appearance() == Appearance::Appearing || appearance() == Appearance::Appeared;
  if (appearing) selected->beginAppearanceTransition(true, false);
  layoutContainedViews();
  if (appearance() == Appearance::Appeared) selected->endAppearanceTransition(false);
}

// Items are listed in the order of controllers_, so an index reported by the bar is also an index
// into controllers_.
void TabBarController::refreshTabBar() {
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& controller : controllers_) items.push_back(controller->tabBarItem());
  tabBar_->setItems(std::move(items));
  auto selected = selectedViewController();
  tabBar_->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
}

// Swaps the whole set of tabs. With A, B and C where C is selected, a new list of C and D keeps C
// at index 0 without a transition, while D and E select D and send C away.
void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  auto keep = sharedAs<TabBarController>();
  auto oldSelected = selectedViewController();
  auto old = controllers_;
  auto accepted = acceptableChildren(controllers);
  for (auto& c : accepted) c->setParentViewController(this);
  controllers_ = std::move(accepted);

  // Keep the selected screen when it stays, else the first tab.
  int index = controllers_.empty() ? -1 : 0;
  if (oldSelected)
    if (auto it = std::find(controllers_.begin(), controllers_.end(), oldSelected); it != controllers_.end())
      index = int(it - controllers_.begin());
  auto newSelected = index < 0 ? nullptr : controllers_[std::size_t(index)];
  // Off screen or while waiting, no transitions are sent; showWaitingSelected begins the one for
  // whichever screen is selected by then.
  bool onScreen = appearance() == Appearance::Appeared && !waitsForWindow_;
  if (onScreen && oldSelected != newSelected) {
    if (oldSelected) oldSelected->beginAppearanceTransition(false, animated);
    if (newSelected) newSelected->beginAppearanceTransition(true, animated);
  }
  // The loaded checks come first so that view() is not called on a controller that has no view
  // yet.
  if (oldSelected && oldSelected != newSelected && oldSelected->isViewLoaded() && isViewLoaded() &&
      oldSelected->view()->superview() == view().get())
    oldSelected->view()->removeFromSuperview();
  selectedIndex_ = index;
  refreshTabBar();
  layoutContainedViews();
  if (onScreen && oldSelected != newSelected) {
    if (oldSelected) oldSelected->endAppearanceTransition(animated);
    if (newSelected) newSelected->endAppearanceTransition(animated);
  }
  // Dropped controllers are detached last, after their disappearance has ended. The parent test
  // spares one that has meanwhile been given to another container.
  for (auto& c : old)
    if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end() &&
        c->parentViewController() == this)
      c->setParentViewController(nullptr);
}

// Moves the selection to another tab; the current index is ignored, so a repeated tap is dealt
// with in userSelectTab. The old screen's view leaves the tree but its controller stays in
// controllers_, ready to come back.
void TabBarController::select(int index, bool animated) {
  if (index < 0 || std::size_t(index) >= controllers_.size() || index == selectedIndex_) return;
  auto keep = sharedAs<TabBarController>();
  auto oldSelected = selectedViewController();
  auto newSelected = controllers_[std::size_t(index)];
  bool onScreen = appearance() == Appearance::Appeared && !waitsForWindow_;
  if (onScreen && oldSelected) oldSelected->beginAppearanceTransition(false, animated);
  if (onScreen) newSelected->beginAppearanceTransition(true, animated);
  if (oldSelected && oldSelected->isViewLoaded() && isViewLoaded() && oldSelected->view()->superview() == view().get())
    oldSelected->view()->removeFromSuperview();
  // Set before the layout, which finds the screen to place through selectedViewController.
  selectedIndex_ = index;
  tabBar_->setSelectedItem(newSelected->tabBarItem());
  layoutContainedViews();
  if (onScreen && oldSelected) oldSelected->endAppearanceTransition(animated);
  if (onScreen) newSelected->endAppearanceTransition(animated);
}

void TabBarController::setSelectedIndex(int index) { select(index, false); }

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  auto it = std::find(controllers_.begin(), controllers_.end(), controller);
  if (it != controllers_.end()) select(int(it - controllers_.begin()), false);
}

// The delegate may refuse the tap before anything changes. A tap on the tab already selected pops
// a navigation controller to its root, and the delegate is told of that tap as well.
bool TabBarController::userSelectTab(int index) {
  if (index < 0 || std::size_t(index) >= controllers_.size()) return false;
  auto keep = sharedAs<TabBarController>();
  auto controller = controllers_[std::size_t(index)];
  auto delegate = delegate_.lock();
  if (delegate && !delegate->tabBarControllerShouldSelectViewController(*this, *controller)) return false;
  if (index == selectedIndex_) {
    if (auto* navigation = dynamic_cast<NavigationController*>(controller.get()))
      navigation->popToRootViewControllerAnimated(true);
  } else {
    select(index, false);
  }
  if (delegate) delegate->tabBarControllerDidSelectViewController(*this, *controller);
  return true;
}

void TabBarController::loadView() {
  auto container = std::make_shared<View>(interfaceFrame(interfaceOrientation()));
  container->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  // The bar goes in before the layout, because the selected view is inserted below it, and setView
  // comes before it because the layout does nothing until a view is loaded.
  container->addSubview(tabBar_);
  setView(container);
  installTapHandler();
  layoutContainedViews();
}

void TabBarController::layoutContainedViews() {
  if (!isViewLoaded()) return;
  auto container = view();
  Rect bounds = container->bounds();
  // A container 480 high puts the bar at 431 and gives the content the 431 above it; one lower
  // than the bar gives 0 rather than a negative height.
  double barTop = std::max(0.0, bounds.height() - TabBar::kHeight);
  tabBar_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
  tabBar_->setFrame(Rect(0, barTop, bounds.width(), TabBar::kHeight));
  // The bar is already placed by now, so it shows while the selected screen waits.
  if (selectedWaitsForWindow()) return;
  if (auto selected = selectedViewController()) {
    auto content = selected->view();
    content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    content->setFrame(Rect(0, 0, bounds.width(), barTop));
    // A view already in the container is only resized, so repeated layouts do not reorder the
    // subviews.
    if (content->superview() != container.get()) container->insertSubviewBelow(content, tabBar_.get());
  }
}

// The screen on show decides; the tabs behind it turn with it when they come back.
bool TabBarController::shouldAutorotateToInterfaceOrientation(int orientation) {
  auto selected = selectedViewController();
  if (!selected) return ViewController::shouldAutorotateToInterfaceOrientation(orientation);
  return selected->shouldAutorotateToInterfaceOrientation(orientation);
}

}  // namespace platform::ui
