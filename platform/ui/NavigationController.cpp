/*
 * Keeps a stack of child controllers and shows the last one between a navigation bar and a
 * toolbar. Pushes, pops and replacements follow one path: change the stack, run the transition
 * from the old top to the new, then release what left. The transition reads the new top from the
 * stack, so the stack must be changed first. Bar items are rebuilt from the stack each time, and
 * layout places both bars and the top view. Delegate calls come from the transition when on
 * screen, and from the controller's own appearance otherwise.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

namespace platform::ui {

NavigationController::NavigationController()
    : navigationBar_(std::make_shared<NavigationBar>()), toolbar_(std::make_shared<Toolbar>()) {}

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController) : NavigationController() {
  if (rootViewController) {
    adopt(rootViewController);
    stack_.push_back(std::move(rootViewController));
    // Only the bars are filled here; the root's view is placed once this controller's own view
    // loads.
    syncBarItems(false);
  }
}

// Children may outlive this controller through other owners, so their raw parent pointers are
// cleared.
NavigationController::~NavigationController() {
  for (auto& controller : stack_) controller->setParentViewController(nullptr);
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& controller) {
  controller->setParentViewController(this);
}

void NavigationController::release(const std::shared_ptr<ViewController>& controller) {
  // Lets callers pass every former child: those kept by a replacement stay adopted.
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;  // still in the stack
  if (controller->parentViewController() == this) controller->setParentViewController(nullptr);
  // Detaches the view only if it sits in this container, so a view since moved elsewhere is left
  // alone. Checking that both views are loaded first avoids loading one just to remove it.
  if (isViewLoaded() && controller->isViewLoaded() && controller->view()->superview() == view().get())
    controller->view()->removeFromSuperview();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (top && top->modalViewController()) return top->modalViewController();
  return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildViewControllers() const {
  if (stack_.empty()) return {};
  return {stack_.back()};
}

// Both bars go in before the view is set and laid out, because layout inserts the top screen's
// view below the navigation bar.
void NavigationController::loadView() {
  auto container = std::make_shared<View>(interfaceFrame(interfaceOrientation()));
  container->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  container->setClipsToBounds(true);
  container->addSubview(navigationBar_);
  container->addSubview(toolbar_);
  setView(container);
  layoutContainedViews();
}

// Places the bars and gives the top screen what is left between them. In a 320 by 460 container
// with the navigation bar shown and the toolbar hidden, the content gets y 44 and height 416. It
// can run repeatedly: frames are worked out afresh from the container's bounds.
void NavigationController::layoutContainedViews() {
  if (!isViewLoaded()) return;
  auto container = view();
  Rect bounds = container->bounds();
  double top = 0, bottom = bounds.height();
  navigationBar_->setHidden(navigationBarHidden_);
  navigationBar_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleBottomMargin);
  if (navigationBarHidden_) {
    // A hidden bar is parked just outside the edge, so an animated change has a place to slide
    // from or to.
    navigationBar_->setFrame(Rect(0, -NavigationBar::kHeight, bounds.width(), NavigationBar::kHeight));
  } else {
    navigationBar_->setFrame(Rect(0, 0, bounds.width(), NavigationBar::kHeight));
    top = NavigationBar::kHeight;
  }
  toolbar_->setHidden(toolbarHidden_);
  toolbar_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
  if (toolbarHidden_) {
    toolbar_->setFrame(Rect(0, bounds.height(), bounds.width(), Toolbar::kHeight));
  } else {
    bottom -= Toolbar::kHeight;
    toolbar_->setFrame(Rect(0, bottom, bounds.width(), Toolbar::kHeight));
  }
  if (auto topController = topViewController()) {
    auto content = topController->view();
    content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // The height stops at zero when the container is shorter than its bars.
    content->setFrame(Rect(0, top, bounds.width(), std::max(0.0, bottom - top)));
    // Inserted only when not already there, so a repeated layout does not reorder the subviews.
    if (content->superview() != container.get()) container->insertSubviewBelow(content, navigationBar_.get());
  }
}

void NavigationController::syncBarItems(bool animated) {
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& controller : stack_) items.push_back(controller->navigationItem());
  navigationBar_->setItems(std::move(items), animated);
  refreshToolbar(animated);
}

void NavigationController::refreshToolbar(bool animated) {
  auto top = topViewController();
  toolbar_->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{}, animated);
}

// Expects the stack to hold its new contents already, and the old top to be still adopted. Off
// screen it swaps views and bar items without any events.
void NavigationController::transition(const std::shared_ptr<ViewController>& oldTop, bool animated) {
  // Delegate and appearance callbacks may drop the last outside owner of this controller; this
  // holds it until the end.
  auto keep = sharedAs<NavigationController>();
  auto top = topViewController();
  bool onScreen = appearance() == Appearance::Appeared;
  // The top can stay while screens beneath it change, which alters the back button but calls for
  // no appearance events.
  if (top == oldTop) {
    syncBarItems(animated);
    return;
  }
  // Locked once, so the delegate that hears will-show is alive to hear did-show too.
  auto delegate = delegate_.lock();
  if (onScreen && delegate && top) delegate->navigationControllerWillShowViewController(*this, *top, animated);
  if (onScreen && oldTop) oldTop->beginAppearanceTransition(false, animated);
  if (onScreen && top) top->beginAppearanceTransition(true, animated);
  if (oldTop && oldTop->isViewLoaded() && isViewLoaded() && oldTop->view()->superview() == view().get())
    oldTop->view()->removeFromSuperview();
  syncBarItems(animated);
  layoutContainedViews();
  if (onScreen && oldTop) oldTop->endAppearanceTransition(animated);
  if (onScreen && top) top->endAppearanceTransition(animated);
  if (onScreen && delegate && top) delegate->navigationControllerDidShowViewController(*this, *top, animated);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  // A controller that already has a parent is refused, which also stops one from being pushed
  // twice.
  if (!controller || controller->parentViewController() || controller.get() == this) return;  // shown elsewhere
  auto oldTop = topViewController();
  adopt(controller);
  stack_.push_back(controller);
  transition(oldTop, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  // The root is never popped.
  if (stack_.size() < 2) return nullptr;
  auto oldTop = stack_.back();
  stack_.pop_back();
  transition(oldTop, animated);
  // Released only after the transition, so the old top still has its parent while its
  // disappearance events run.
  release(oldTop);
  return oldTop;
}

// With a stack of A, B, C, D, popping to B returns C and D. Only D, the old top, gets
// disappearance events. A controller that is not in the stack, or is already on top, changes
// nothing and returns an empty list.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  auto oldTop = stack_.back();
  // Copied before the erase, which would otherwise drop the stack's hold on them.
  std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  transition(oldTop, animated);
  for (auto& c : removed) release(c);
  return removed;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
  auto oldTop = topViewController();
  // The former children are remembered, since those left out of the new stack must be released at
  // the end.
  auto old = stack_;
  auto accepted = acceptableChildren(controllers);
  for (auto& c : accepted) adopt(c);
  stack_ = std::move(accepted);
  transition(oldTop, animated);
  // Controllers present in both stacks are skipped by the release.
  for (auto& c : old) release(c);
}

// The flag is a reference to one of the two hidden members, so both bars share this path. Setting
// the current value again does no layout.
void NavigationController::setBarHidden(bool& flag, bool hidden, bool animated) {
  if (hidden == flag) return;
  flag = hidden;
  if (animated)
    View::animate(kBarHideShowDuration, [this] { layoutContainedViews(); });
  else
    layoutContainedViews();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  setBarHidden(navigationBarHidden_, hidden, animated);
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) { setBarHidden(toolbarHidden_, hidden, animated); }

// Covers the top screen when this controller itself comes on screen; a push made before then was
// not announced.
void NavigationController::viewWillAppear(bool animated) {
  if (auto delegate = delegate_.lock(); delegate && topViewController())
    delegate->navigationControllerWillShowViewController(*this, *topViewController(), animated);
}

void NavigationController::appearanceTransitionDidEnd(bool appeared, bool animated) {
  // The same callback also ends a disappearance, which the delegate does not hear about.
  if (!appeared) return;
  if (auto delegate = delegate_.lock(); delegate && topViewController())
    delegate->navigationControllerDidShowViewController(*this, *topViewController(), animated);
}

// The top screen decides; an empty stack falls back to the base class's answer.
bool NavigationController::shouldAutorotateToInterfaceOrientation(int orientation) {
  auto top = topViewController();
  return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
             : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

}  // namespace platform::ui
