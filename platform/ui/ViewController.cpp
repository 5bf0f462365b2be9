/*
 * Runs the life of screen controllers: loads views on demand, sends the appear and disappear
 * calls, turns screens with the device, stacks modal screens and binds root controllers to
 * windows. Controllers joined by parent_ form a containment tree, and each tree is one layer. A
 * controller in a layer owns the layer above through presented_, which points back weakly through
 * presenting_; rotation, presentation and dismissal walk these links. A modal change sends the
 * begin calls, moves the views, then sends the end calls. The root bindings and the list of live
 * controllers are shared by the whole process.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <map>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Plain pointers to the constructed controllers: the constructor adds each one and the destructor
// takes it out, so the list owns nothing.
std::vector<ViewController*>& liveControllers() {
  static std::vector<ViewController*> list;
  return list;
}

// The root controller of each window, with the rotation handler it installed there.
struct RootBinding {
  std::shared_ptr<ViewController> controller;
  std::weak_ptr<Responder> window;  // empty for a window not owned by a shared_ptr
  // Tells a window that was never shared from one whose owner has gone; both leave the weak
  // pointer expired.
  bool windowShared = false;
  // Needed to take the handler off the window again when its root changes.
  int rotationHandler = 0;
};

std::map<const Window*, RootBinding>& rootBindings() {
  static std::map<const Window*, RootBinding> bindings;
  return bindings;
}

// Compares addresses without reading through the pointer, so it can be asked about a window that
// may already be gone.
bool windowExists(const Window* window) {
  auto all = Window::allWindows();
  return window && std::find(all.begin(), all.end(), window) != all.end();
}

// A binding is stale when its window went away; a new window may reuse the address.
RootBinding* findBinding(const Window& window) {
  auto& bindings = rootBindings();
  auto it = bindings.find(&window);
  if (it == bindings.end()) return nullptr;
  // The first test catches an address no window uses now; the second catches an address reused by
  // a new window after the recorded one expired. Erasing also releases the binding's hold on the
  // controller.
  if (!windowExists(&window) || (it->second.windowShared && it->second.window.expired())) {
    bindings.erase(it);
    return nullptr;
  }
  return &it->second;
}

// A style other than the two sheets counts as full screen, and so takes the layers below it off
// the window.
bool isFullScreenStyle(int style) {
  return style != ViewController::PageSheet && style != ViewController::FormSheet;
}

}  // namespace

ViewController::ViewController() : ViewController(std::string()) {}

ViewController::ViewController(std::string interfaceFileName) : nibName_(std::move(interfaceFileName)) {
  liveControllers().push_back(this);
  memoryWarningToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
      this, Application::kDidReceiveMemoryWarningNotification, nullptr, [this](const foundation::Notification&) {
        // The lock keeps the controller alive through the call. It fails while no shared pointer
        // owns the controller, as during construction and destruction, and the warning is then
        // ignored.
        if (auto keep = weak_from_this().lock()) didReceiveMemoryWarning();
      });
}

ViewController::~ViewController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(memoryWarningToken_);
  auto& list = liveControllers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The view and the presented screen may be held elsewhere and outlive this controller, so both
  // lose their link back to it.
  if (view_) view_->setViewController({});
  if (presented_) presented_->presenting_.reset();
}

std::shared_ptr<ViewController> ViewController::self() { return sharedAs<ViewController>(); }

std::vector<std::shared_ptr<ViewController>> ViewController::allControllers() {
  std::vector<std::shared_ptr<ViewController>> result;
  // Controllers that yield no shared pointer are left out; the others are kept alive by the result
  // while the caller goes through it.
  for (auto* controller : liveControllers())
    if (auto shared = controller->sharedAs<ViewController>()) result.push_back(std::move(shared));
  return result;
}

// --- The view

std::shared_ptr<View> ViewController::view() {
  loadViewIfNeeded();
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view == view_) return;
  // The old view is unlinked before the swap, so it stops naming this controller as its next
  // responder. The superview is not touched: a replaced view stays where it was.
  if (view_) view_->setViewController({});
  view_ = std::move(view);
  if (view_) view_->setViewController(weak_from_this());
}

void ViewController::loadView() {
  // The interface file may set the view itself; the plain view below is made when there is no name
  // or the file set none.
  if (!nibName_.empty()) InterfaceFile::load(nibName_, *this);
  if (!view_) {
    auto view = std::make_shared<View>(interfaceFrame(interfaceOrientation()));
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(std::move(view));
  }
}

// Loads at most once until the view is unloaded. An override of loadView() must set the view with
// setView() and not ask view() for it first, since view() would come back here while view_ is
// still null. viewDidLoad() may use view(), as view_ is set by then.
void ViewController::loadViewIfNeeded() {
  if (view_) return;
  auto keep = self();
  loadView();
  if (!view_) {  // an interface file or an override that made nothing still leaves a view
    auto view = std::make_shared<View>(interfaceFrame(interfaceOrientation()));
    setView(std::move(view));
  }
  viewDidLoad();
}

void ViewController::unloadView() {
  if (!view_) return;
  // Cleared first, so viewDidUnload() runs without a view; calling view() from there would load a
  // new one.
  setView(nullptr);
  viewDidUnload();
}

void ViewController::didReceiveMemoryWarning() {
  // Only a view that is off screen goes: one that is in no superview, of a controller not on screen.
  if (view_ && !view_->superview() && !isVisible()) unloadView();
}

// --- Appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // The hooks below are free to drop the last outside reference to this controller; this one holds
  // it until the method returns.
  auto keep = self();
  if (appearing) {
    // Repeated begins in the same direction are ignored, so the hook runs once. A begin the other
    // way is taken up in mid-course: Appearing becomes Disappearing, and the end call then reports
    // viewDidDisappear() without a viewDidAppear().
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    loadViewIfNeeded();
    appearance_ = Appearance::Appearing;
    // Contained views get their places before viewWillAppear(), so that hook reads the final
    // layout. The container hears of the change before its children do.
    layoutContainedViews();
    viewWillAppear(animated);
    for (auto& child : visibleChildViewControllers()) child->beginAppearanceTransition(true, animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
    for (auto& child : visibleChildViewControllers()) child->beginAppearanceTransition(false, animated);
  }
}

void ViewController::endAppearanceTransition(bool animated) {
  auto keep = self();
  // Acts only on a transition that was begun; an end without a begin does nothing. The state
  // changes before the hook, so code called from viewDidAppear() already finds the controller on
  // screen. appearanceTransitionDidEnd() comes after the children have had their turn.
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(animated);
    for (auto& child : visibleChildViewControllers()) child->endAppearanceTransition(animated);
    appearanceTransitionDidEnd(true, animated);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(animated);
    for (auto& child : visibleChildViewControllers()) child->endAppearanceTransition(animated);
    appearanceTransitionDidEnd(false, animated);
  }
}

// --- Rotation

bool ViewController::shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }

int ViewController::interfaceOrientation() const { return Application::shared().statusBarOrientation(); }

void ViewController::collectVisible(std::vector<std::shared_ptr<ViewController>>& out) {
  // A controller in mid-transition or off screen also hides its children from the result.
  if (appearance_ != Appearance::Appeared) return;
  out.push_back(self());
  for (auto& child : visibleChildViewControllers()) child->collectVisible(out);
}

// Returns true when the interface stands in the asked orientation afterwards, whether it turned or
// was there already. False means an orientation outside 1 to 4 or a refusal, and the window's
// handler then leaves the window's orientation as it was.
bool ViewController::handleRotation(int orientation, double duration) {
  if (orientation < 1 || orientation > 4) return false;
  auto keep = self();
  int from = interfaceOrientation();
  if (orientation == from) return true;
  // The topmost presented controller decides for the whole interface.
  ViewController* decider = topPresented();
  if (!decider->shouldAutorotateToInterfaceOrientation(orientation)) return false;
  turnVisible(orientation, from, duration);
  return true;
}

std::vector<std::shared_ptr<ViewController>> ViewController::visibleControllers() {
  std::vector<std::shared_ptr<ViewController>> visible;
  // Goes up from this layer through whichever controller in it presents something. A covered layer
  // adds nothing but does not stop the walk, so the screens above it are still found.
  for (ViewController* layer = this; layer;) {
    layer->collectVisible(visible);
    ViewController* presenter = layer->findPresenterInTree();
    layer = presenter ? presenter->presented_.get() : nullptr;
  }
  return visible;
}

void ViewController::turnVisible(int orientation, int from, double duration) {
  auto keep = self();
  // Taken once and held by shared pointers, so the same controllers get the will, animate and did
  // calls even if a hook closes one of them.
  std::vector<std::shared_ptr<ViewController>> visible = visibleControllers();
  for (auto& controller : visible) controller->willRotateToInterfaceOrientation(orientation, duration);
  // Comes before the frames are set: placePresentedView() takes its orientation from the
  // application's status bar and would otherwise lay out for the old one.
  Application::shared().setStatusBarOrientation(orientation, duration > 0, duration);
  View::animate(duration, [&] {
    if (view_) view_->setFrame(interfaceFrame(orientation));
    for (ViewController* layer = this; layer;) {
      ViewController* presenter = layer->findPresenterInTree();
      layer = presenter ? presenter->presented_.get() : nullptr;
      // The null window means the frame and mask are renewed without adding the view anywhere.
      // Layers that are off the window are skipped; they get a new frame when they are put back.
      if (layer && layer->view_ && layer->view_->window()) placePresentedView(*layer, nullptr);
    }
    for (auto& controller : visible) controller->willAnimateRotationToInterfaceOrientation(orientation, duration);
    Popover::reposition();
    ActionSheet::reposition();
    AlertView::reposition();
  });
  // Sent as soon as the changes are applied, without waiting for the animation's duration.
  for (auto& controller : visible) controller->didRotateFromInterfaceOrientation(from);
}

void ViewController::attemptRotationToDeviceOrientation() {
  int device = Device::current().orientation();
  for (Window* window : Window::allWindows()) {
    auto* binding = findBinding(*window);
    if (!binding) continue;
    // A copy that holds the root, since hooks run by the rotation could replace the binding.
    auto root = binding->controller;
    int before = root->interfaceOrientation();
    if (device != before) window->deliverRotation(device, 0);
    // The root turned, so its screens were laid out by the rotation calls and need no second pass.
    if (root->interfaceOrientation() != before) continue;
    // Still as it was: nothing turns (a popover stays up, a list keeps its place), but what the screens
    // read of the orientation may have changed with the setting.
    for (auto& controller : root->visibleControllers()) controller->layOutAgainForInterfaceOrientation(before);
  }
}

// The area below the status bar, with the sides swapped for orientations 3 and 4. In orientation 3
// with the bar showing, the width is kHeight, the top is kStatusBarHeight and the height is kWidth
// less that bar. A hidden bar gives the whole screen.
Rect ViewController::interfaceFrame(int orientation) {
  double bar = Application::shared().isStatusBarHidden() ? 0 : Screen::kStatusBarHeight;
  bool landscape = orientation == 3 || orientation == 4;
  double width = landscape ? Screen::kHeight : Screen::kWidth;
  double height = landscape ? Screen::kWidth : Screen::kHeight;
  return Rect(0, bar, width, height - bar);
}

// --- Items

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  // The item is made on first request with the title of that moment; from then on each new title
  // has to be passed to it.
  if (navigationItem_) navigationItem_->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
  if (!tabBarItem_) {
    tabBarItem_ = std::make_shared<TabBarItem>();
    tabBarItem_->setTitle(title_);
  }
  return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
  tabBarItem_ = std::move(item);
  if (auto* tabs = tabBarController()) tabs->refreshTabBar();
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  toolbarItems_ = std::move(items);
  // The shared toolbar shows the top controller's items, so a controller further down only stores
  // its own.
  if (auto* navigation = navigationController(); navigation && navigation->topViewController().get() == this)
    navigation->refreshToolbar(animated);
}

void ViewController::setEditing(bool editing, bool) { editing_ = editing; }

// --- Links

ViewController* ViewController::parentViewController() const {
  // The container comes first; a controller with no container answers with its presenter, or null
  // when it has neither.
  if (parent_) return parent_;
  return presenting_.lock().get();
}

// Looks through containers only, nearest first, and starts above this controller. A presented
// screen therefore does not find the navigation controller of the screen that presented it.
NavigationController* ViewController::navigationController() const {
  for (ViewController* c = parent_; c; c = c->parent_)
    if (auto* navigation = dynamic_cast<NavigationController*>(c)) return navigation;
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  // Each round searches the containers of c, then crosses from that layer's root to its presenter.
  // If A sits in a navigation controller inside tabs and presents B, B has no container, so c
  // becomes A and the second round finds the tabs.
  for (const ViewController* c = this; c;) {
    for (ViewController* p = c->parent_; p; p = p->parent_)
      if (auto* tabs = dynamic_cast<TabBarController*>(p)) return tabs;
    // A presented screen belongs to the tab bar of the screen that presented it.
    const ViewController* root = c;
    while (root->parent_) root = root->parent_;
    c = root->presenting_.lock().get();
  }
  return nullptr;
}

// The view's own next responder is this controller, so the chain goes on from the superview;
// returning the view itself would make it circle.
Responder* ViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }

std::vector<std::shared_ptr<ViewController>> ViewController::acceptableChildren(
    const std::vector<std::shared_ptr<ViewController>>& controllers) const {
  // Leaves out nulls, this controller, repeats and controllers that another one contains or
  // presents; its present children may stay. The order is kept: with A and B free, {A, null, A, B}
  // gives {A, B}.
  std::vector<std::shared_ptr<ViewController>> accepted;
  for (auto& c : controllers)
    if (c && c.get() != this && (c->parent_ == this || !c->parentViewController()) &&
        std::find(accepted.begin(), accepted.end(), c) == accepted.end())
      accepted.push_back(c);
  return accepted;
}

// Stops at the edge of the layer: it follows containers and does not cross to the presenter.
ViewController* ViewController::containerRoot() {
  ViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

// The first controller of this one's containment tree that presents something.
ViewController* ViewController::findPresenterInTree() {
  if (presented_) return this;
  for (auto& child : childViewControllers())
    if (auto* found = child->findPresenterInTree()) return found;
  return nullptr;
}

// The root of the topmost presented layer above this controller's layer (its own root when none).
ViewController* ViewController::topPresented() {
  ViewController* layer = containerRoot();
  while (auto* presenter = layer->findPresenterInTree()) layer = presenter->presented_.get();
  return layer;
}

// --- Modal presentation

void ViewController::placePresentedView(ViewController& controller, Window* window) {
  // Sets the mask and frame for the controller's style. With a null window the view is placed but
  // stays in whatever superview it has, which lets callers renew the frame or choose the stacking
  // position themselves.
  auto& view = controller.view_;
  if (!view) return;
  Rect area = interfaceFrame(controller.interfaceOrientation());
  Rect frame = area;
  if (controller.modalPresentationStyle_ == PageSheet) {
    // A page sheet is as wide as the upright screen and as tall as the area. Upright, the side
    // margins come to 0; in landscape each is (kHeight - kWidth) / 2.
    double width = std::min(Screen::kWidth, area.width());
    frame = Rect(area.minX() + (area.width() - width) / 2, area.minY(), width, area.height());
    view->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin | View::FlexibleHeight);
  } else if (controller.modalPresentationStyle_ == FormSheet) {
    frame = Rect(area.minX() + (area.width() - kFormSheetWidth) / 2, area.minY() + (area.height() - kFormSheetHeight) / 2,
                 kFormSheetWidth, kFormSheetHeight);
    // Four flexible margins and no flexible size keep a form sheet's width and height when the
    // window's size changes.
    view->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin | View::FlexibleTopMargin |
                              View::FlexibleBottomMargin);
  } else {
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  }
  view->setFrame(frame);
  if (window && view->superview() != window) window->addSubview(view);
}

bool ViewController::isSheetView(const View& view) {
  auto* controller = dynamic_cast<ViewController*>(view.viewController());
  if (!controller || !controller->presentingViewController()) return false;
  return controller->modalPresentationStyle_ == PageSheet || controller->modalPresentationStyle_ == FormSheet;
}

// Picks the presenter, finds the stack's layers and window, links the two controllers, then swaps
// the views between the begin and end calls. A controller that is contained, already presented or
// itself presenting is refused without any change.
void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  if (!controller || controller.get() == this || controller->parent_ || !controller->presenting_.expired() ||
      controller->presented_)
    return;  // already on screen somewhere
  auto keep = self();
  // A screen that already has something presented above its own presents from the top of that stack.
  ViewController* presenter = this;
  // If A has B up and is asked to present C, topPresented() gives B, so B presents C and the stack
  // stays a single line A, B, C. With nothing above, this controller presents, even when it is a
  // child deep in its layer.
  if (ViewController* top = topPresented(); top != containerRoot()) presenter = top;
  auto presenterShared = presenter->self();

  // Goes down to the root of the lowest layer, from where the loop below can list the whole stack.
  ViewController* base = presenter->containerRoot();
  while (auto p = base->presenting_.lock()) base = p->containerRoot();

  // The layers on screen now, bottom first.
  std::vector<std::shared_ptr<ViewController>> layers;
  for (ViewController* layer = base; layer;) {
    layers.push_back(layer->self());
    ViewController* p = layer->findPresenterInTree();
    layer = p ? p->presented_.get() : nullptr;
  }
  // The stack's window: a full-screen layer takes the ones below it off the window, so the lowest layer
  // still on one tells (the window need not be key yet, as at launch); the key window otherwise.
  Window* window = nullptr;
  for (const auto& layer : layers)
    if (!window && layer->view_) window = layer->view_->window();
  if (!window) window = Window::keyWindow();

  // Linked before any hook runs, so parentViewController() already gives the presenter in
  // viewWillAppear().
  controller->presenting_ = presenterShared;
  presenter->presented_ = controller;
  controller->covered_.clear();

  // Top first, and left empty for a sheet, so the layers under a sheet stay in the window and stay
  // Appeared. Layers that an earlier screen covered are no longer Appeared and are not taken
  // twice.
  std::vector<std::shared_ptr<ViewController>> covering;
  if (isFullScreenStyle(controller->modalPresentationStyle_))
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if ((*it)->appearance_ == Appearance::Appeared) covering.push_back(*it);

  for (auto& layer : covering) layer->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  // Walks bottom first, so covered_ keeps the stacking order and the views can be added back in
  // that order.
  for (auto it = covering.rbegin(); it != covering.rend(); ++it) {
    auto& layer = *it;
    if (layer->view_ && layer->view_->superview()) {
      // The window has to be noted before the removal, after which the view is in none.
      controller->covered_.push_back({layer->view_, layer->view_->window(), layer});
      layer->view_->removeFromSuperview();
    }
  }
  // The begin call has loaded the controller's view by now; without a view nothing would be
  // placed.
  placePresentedView(*controller, window);
  for (auto& layer : covering) layer->endAppearanceTransition(animated);
  controller->endAppearanceTransition(animated);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
  auto keep = self();
  // A controller that presents something closes what is above it and stays; only one that presents
  // nothing itself passes the call to its presenter.
  if (presented_) {
    dismissPresented(animated);
    return;
  }
  // Sent to a presented screen, or to one inside it: the one that presented it closes it.
  if (auto presenter = containerRoot()->presenting_.lock()) presenter->dismissPresented(animated);
}

void ViewController::dismissPresented(bool animated) {
  // Closes the presented layer and all those above it. If this controller presents B and B
  // presents C, chain is {B, C}; both get their calls and leave the window from the top down.
  if (!presented_) return;
  auto keep = self();
  std::vector<std::shared_ptr<ViewController>> chain;  // bottom first
  for (ViewController* layer = presented_.get(); layer;) {
    chain.push_back(layer->self());
    ViewController* p = layer->findPresenterInTree();
    layer = p ? p->presented_.get() : nullptr;
  }
  auto inChain = [&](const std::shared_ptr<ViewController>& c) {
    return std::find(chain.begin(), chain.end(), c) != chain.end();
  };
  // What the closing screens covered and that stays: it comes back.
  std::vector<CoveredView> restore;
  // With A, full-screen B and full-screen C, B covered A and C covered B. When A closes both, only
  // A comes back, because B is in the chain.
  for (auto& c : chain)
    for (auto& covered : c->covered_)
      if (auto controller = covered.controller.lock(); controller && !inChain(controller)) restore.push_back(covered);

  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
  for (auto& r : restore)
    if (auto controller = r.controller.lock()) controller->beginAppearanceTransition(true, animated);

  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto& c = *it;
    if (c->view_ && c->view_->superview()) c->view_->removeFromSuperview();
    c->covered_.clear();
  }
  for (auto& r : restore) {
    auto controller = r.controller.lock();
    if (!controller) continue;
    // A covered view has no superview, so a memory warning may have unloaded it and the begin call
    // above loaded a new one. The controller's present view therefore goes before the recorded
    // one.
    auto& view = controller->view_ ? controller->view_ : r.view;
    // The window may have gone while the view was covered, so its address is checked before it is
    // used. A view that already has a superview is left there.
    if (!windowExists(r.window) || view->superview()) continue;
    // No presenter means the bottom layer, which fills the interface area; a presented layer is
    // placed by its style. The frame is worked out afresh because the interface may have turned
    // meanwhile.
    if (controller->presenting_.expired()) {
      view->setFrame(interfaceFrame(controller->interfaceOrientation()));
      r.window->addSubview(view);
    } else {
      placePresentedView(*controller, r.window);
    }
  }

  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->endAppearanceTransition(animated);
  // Unlink from the top down, after the screens heard of their end.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (auto presenter = (*it)->presenting_.lock()) presenter->presented_.reset();
    (*it)->presenting_.reset();
  }
  // Comes after the unlinking, so a viewDidAppear() that presents another screen finds the stack
  // free of the closed ones.
  for (auto& r : restore)
    if (auto controller = r.controller.lock()) controller->endAppearanceTransition(animated);
}

// Closes this controller's layer and leaves those above it up. With A, B and C stacked, calling it
// on B leaves C presented by A.
void ViewController::dismissAloneAnimated(bool animated) {
  auto keep = self();
  ViewController* layer = containerRoot();
  auto presenter = layer->presenting_.lock();
  if (!presenter) return;
  ViewController* owner = layer->findPresenterInTree();
  // Nothing lies above the layer, so this is an ordinary dismissal.
  if (!owner) {
    presenter->dismissPresented(animated);
    return;
  }
  // presenter->presented_ lets go of the layer further down; this reference keeps it alive until
  // the end.
  auto layerShared = layer->self();
  auto above = owner->presented_;
  std::vector<std::shared_ptr<ViewController>> chainAbove;  // bottom first
  for (ViewController* l = above.get(); l;) {
    chainAbove.push_back(l->self());
    ViewController* p = l->findPresenterInTree();
    l = p ? p->presented_.get() : nullptr;
  }
  // The layer's view is no longer anyone's to put back; what the layer covered stays covered by the lowest
  // full-screen layer above it, or shows again under the layers above when there is none.
  for (auto& c : chainAbove)
    std::erase_if(c->covered_, [&](const CoveredView& v) {
      auto controller = v.controller.lock();
      return !controller || controller == layerShared;
    });
  std::vector<CoveredView> uncovered = std::move(layer->covered_);
  layer->covered_.clear();
  // The chain is bottom first, so this finds the lowest full-screen layer. With A, B and C all
  // full screen, closing B hands A's entry to C, and A stays off the window until C closes. The
  // entries go in front because they lie below whatever C covered itself.
  auto coverer = std::find_if(chainAbove.begin(), chainAbove.end(),
                              [](const auto& c) { return isFullScreenStyle(c->modalPresentationStyle_); });
  if (coverer != chainAbove.end()) {
    (*coverer)->covered_.insert((*coverer)->covered_.begin(), uncovered.begin(), uncovered.end());
    uncovered.clear();
  }

  // A layer covered by a full-screen one above has already had its disappear calls, and must not
  // get them again.
  const bool shown = layer->appearance_ == Appearance::Appeared || layer->appearance_ == Appearance::Appearing;
  if (shown) layer->beginAppearanceTransition(false, animated);
  for (auto& r : uncovered)
    if (auto controller = r.controller.lock()) controller->beginAppearanceTransition(true, animated);
  if (layer->view_ && layer->view_->superview()) layer->view_->removeFromSuperview();
  for (auto& r : uncovered) {
    auto controller = r.controller.lock();
    if (!controller) continue;
    auto& view = controller->view_ ? controller->view_ : r.view;
    if (!windowExists(r.window) || view->superview()) continue;
    // Only the frame is set here; the position among the layers above is chosen next.
    if (controller->presenting_.expired()) view->setFrame(interfaceFrame(controller->interfaceOrientation()));
    else placePresentedView(*controller, nullptr);
    // Under the layers that stay above it.
    const View* lowest = nullptr;
    // If B is full screen and C above it is a form sheet, closing B puts A back beneath C's view.
    // With no view of the upper layers directly in the window, A's view simply goes on top.
    for (auto& c : chainAbove)
      if (!lowest && c->view_ && c->view_->superview() == r.window) lowest = c->view_.get();
    if (lowest) r.window->insertSubviewBelow(view, lowest);
    else r.window->addSubview(view);
  }
  if (shown) layer->endAppearanceTransition(animated);
  // The layer above is presented from the layer's presenter from now on.
  owner->presented_.reset();
  // Both links of the closing layer are cut before its presenter and the layer above are joined;
  // the local shared pointers hold all three meanwhile. The uncovered screens hear of their end
  // only once the stack is whole again.
  layer->presenting_.reset();
  above->presenting_ = presenter;
  presenter->presented_ = above;
  for (auto& r : uncovered)
    if (auto controller = r.controller.lock()) controller->endAppearanceTransition(animated);
}

// --- Windows

void ViewController::setRootViewController(Window& window, const std::shared_ptr<ViewController>& controller) {
  auto* binding = findBinding(window);
  // A copy of the pointer, so the old controller survives the erasing of its binding below.
  // Setting the same root again, or null where there is none, changes nothing.
  auto old = binding ? binding->controller : nullptr;
  if (old == controller) return;
  if (old) {
    old->beginAppearanceTransition(false, false);
    if (old->view_ && old->view_->superview() == &window) old->view_->removeFromSuperview();
    old->endAppearanceTransition(false);
    // Uses the binding, so it has to come before the erase that frees it.
    window.removeRotationHandler(binding->rotationHandler);
    rootBindings().erase(&window);
  }
  if (!controller) return;
  auto view = controller->view();
  view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  // Set before the begin call, so the layout of contained views and viewWillAppear() work with the
  // final size.
  view->setFrame(interfaceFrame(controller->interfaceOrientation()));
  controller->beginAppearanceTransition(true, false);
  window.addSubview(view);
  controller->endAppearanceTransition(false);
  Window* target = &window;
  // Captures the window's address and looks the root up at each rotation, so the handler does not
  // keep a controller alive. The local root holds the controller while its hooks run.
  int handler = window.addRotationHandler([target](int orientation, double duration) {
    auto* bound = findBinding(*target);
    if (!bound) return;
    auto root = bound->controller;
    if (root->handleRotation(orientation, duration)) target->setInterfaceOrientation(orientation);
  });
  std::weak_ptr<Responder> windowRef = window.weak_from_this();
  rootBindings()[&window] = RootBinding{controller, windowRef, !windowRef.expired(), handler};
  window.setInterfaceOrientation(controller->interfaceOrientation());
}

// Drops the binding without sending appearance calls; the controller is destroyed here if nothing
// else holds it.
void ViewController::windowWillGoAway(const Window& window) {
  auto& bindings = rootBindings();
  auto it = bindings.find(&window);
  if (it == bindings.end()) return;
  // Taken out first: the controller's own teardown may look the bindings up again.
  auto controller = std::move(it->second.controller);
  bindings.erase(it);
  controller.reset();
}

std::shared_ptr<ViewController> ViewController::rootViewController(const Window& window) {
  auto* binding = findBinding(window);
  return binding ? binding->controller : nullptr;
}

}  // namespace platform::ui
