/*
 * Shows a content controller's view in a container view added to a window, placed beside whatever
 * it was opened from. Both public present calls end in present(), which stores the anchor, lays
 * the container out and adds it to the window; layoutContainer() can run again later from the
 * stored anchor, size and arrow mask. A tap outside goes through tapOutside(), which asks the
 * delegate before close(), while a dismissal from code closes without asking. A static list of
 * weak pointers, filled by present() and pruned by forget(), lets the static methods find the
 * popovers on screen.
 */
#include "platform/ui/Popover.h"

#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PopoverPlacement.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
// Weak entries keep no popover alive, and the order of insertion is what makes visiblePopovers()
// return the oldest first.
std::vector<std::weak_ptr<Popover>>& shownPopovers() {
  static std::vector<std::weak_ptr<Popover>> list;
  return list;
}

// Sweeps out expired entries too. The destructor depends on that: by then no shared owner is left,
// so the popover's own entry no longer locks and goes by the first test, not by its address.
void forget(const Popover* popover) {
  auto& list = shownPopovers();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [popover](const std::weak_ptr<Popover>& p) {
                              auto locked = p.lock();
                              return !locked || locked.get() == popover;
                            }),
             list.end());
}
}  // namespace

Popover::Popover(std::shared_ptr<ViewController> contentViewController)
    : content_(std::move(contentViewController)), container_(std::make_shared<View>()) {
  // Read once, here. Replacing the content later keeps this size until setPopoverContentSize()
  // changes it.
  if (content_) contentSize_ = content_->contentSizeForViewInPopover();
}

Popover::~Popover() {
  // Going away while on screen: take the panel off quietly.
  if (visible_) {
    visible_ = false;
    // The content may have other owners and outlive the popover, so it still gets its pair of
    // disappearance calls.
    if (content_) content_->beginAppearanceTransition(false, false);
    container_->removeFromSuperview();
    if (content_) content_->endAppearanceTransition(false);
  }
  forget(this);
}

// While visible, both controllers get their begin call before the swap and their end call after
// the layout has attached the new view. A hidden popover swaps without appearance calls, and the
// content size stays as it was.
void Popover::setContentViewController(std::shared_ptr<ViewController> controller, bool animated) {
  if (controller == content_) return;
  auto old = content_;
  if (visible_ && old) old->beginAppearanceTransition(false, animated);
  if (visible_ && controller) controller->beginAppearanceTransition(true, animated);
  content_ = std::move(controller);
  if (old && old->isViewLoaded() && old->view()->superview() == container_.get()) old->view()->removeFromSuperview();
  layoutContainer();
  if (visible_ && old) old->endAppearanceTransition(animated);
  if (visible_ && content_) content_->endAppearanceTransition(animated);
}

void Popover::setPopoverContentSize(Size size, bool animated) {
  contentSize_ = size;
  lastSizeAnimated_ = animated;
  // A hidden popover only stores the size; its next presentation lays out with it.
  if (visible_) {
    if (animated)
      View::animate(0.3, [this] { layoutContainer(); });
    else
      layoutContainer();
  }
}

View* Popover::anchorView() const { return anchorView_.lock().get(); }

BarButtonItem* Popover::anchorItem() const { return anchorItem_.lock().get(); }

void Popover::presentPopoverFromRect(const Rect& rect, View* inView, int arrowDirections, bool animated) {
  anchorItem_.reset();
  present(Anchor::Rect, rect, inView, arrowDirections, animated);
}

void Popover::presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, int arrowDirections,
                                              bool animated) {
  // Stored before present(), because the layout there looks the item up to find the anchor.
  anchorItem_ = item;
  // The bar that holds the item takes taps through the popover, so a tap on another of its items acts at
  // once instead of only closing the popover.
  for (View* v = item ? item->itemView().get() : nullptr; v; v = v->superview()) {
    if (!dynamic_cast<Toolbar*>(v) && !dynamic_cast<NavigationBar*>(v)) continue;
    // The list outlives a closing, so a second presentation from the same bar must not add that
    // bar again.
    const bool known = std::any_of(passthrough_.begin(), passthrough_.end(),
                                   [v](const std::weak_ptr<View>& held) { return held.lock().get() == v; });
    if (!known) passthrough_.push_back(v->sharedAs<View>());
    break;
  }
  // The panel joins the window that shows the item.
  auto shown = item ? item->itemView() : nullptr;
  // With no window showing the item, the null view makes present() use the key window, while
  // placement still searches the bars for the item.
  if (shown && shown->window()) present(Anchor::BarButtonItem, shown->bounds(), shown.get(), arrowDirections, animated);
  else present(Anchor::BarButtonItem, Rect(), nullptr, arrowDirections, animated);
}

// Also runs on a popover already on screen: it is then anchored and laid out anew, without
// appearance calls or a second entry in the shown list.
void Popover::present(Anchor anchor, const Rect& rect, View* view, int arrows, bool animated) {
  anchor_ = anchor;
  anchorRect_ = rect;
  anchorView_ = view ? view->sharedAs<View>() : nullptr;
  permittedArrows_ = arrows;
  lastPresentAnimated_ = animated;
  Window* window = view ? view->window() : nullptr;
  if (!window) window = Window::keyWindow();
  bool wasVisible = visible_;
  if (!wasVisible && content_) content_->beginAppearanceTransition(true, animated);
  // Must precede layoutContainer(), which attaches the content's view only while this is set.
  visible_ = true;
  layoutContainer();
  if (window && container_->superview() != window) {
    // An alert stays above every popover, even one opened after it.
    const View* alert = nullptr;
    for (const auto& sub : window->subviews()) {
      auto* shown = dynamic_cast<const AlertView*>(sub.get());
      if (shown && shown->isVisible()) {
        alert = shown;
        break;
      }
    }
    if (alert) window->insertSubviewBelow(container_, alert);
    else window->addSubview(container_);
  }
  if (!wasVisible) {
    // Noted only on the step from hidden to visible, so anchoring an open popover anew keeps the
    // first record. A first responder that is not a view leaves it empty.
    auto* edited = dynamic_cast<View*>(Responder::firstResponder());
    editedWhenPresented_ = edited ? edited->sharedAs<View>() : nullptr;
    auto& list = shownPopovers();
    // Only a popover held by a shared_ptr can be listed, and so be found by reposition() or
    // dismissAllVisible().
    if (auto self = weak_from_this().lock()) list.push_back(self);
    if (content_) content_->endAppearanceTransition(animated);
  }
}

Rect Popover::anchorInWindow() const {
  // If the item is gone, the stored view and rectangle serve instead; without a view the rectangle
  // counts as window coordinates.
  auto item = anchor_ == Anchor::BarButtonItem ? anchorItem_.lock() : nullptr;
  return PopoverPlacement::anchorInWindow(item.get(), anchorView_.lock().get(), anchorRect_);
}

void Popover::reposition() {
  for (auto& popover : visiblePopovers()) popover->layoutContainer();
}

// The panel goes beside the anchor, on a side with room for it, inside the screen.
void Popover::layoutContainer() {
  auto placement = PopoverPlacement::place(anchorInWindow(), contentSize_, permittedArrows_, PopoverPlacement::screenArea());
  arrowDirection_ = placement.arrowDirection;
  container_->setFrame(placement.frame);
  // The content's view is left alone while hidden, so resizing or swapping content off screen does
  // not attach it.
  if (content_ && visible_) {
    auto view = content_->view();
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view->setFrame(Rect(0, 0, placement.frame.width(), placement.frame.height()));
    if (view->superview() != container_.get()) container_->addSubview(view);
  }
}

void Popover::close(bool animated) {
  // Makes a repeated close harmless: the content gets no second pair of disappearance calls.
  if (!visible_) return;
  // An appearance call may release the last outside owner; this reference keeps the members valid
  // to the end of the method.
  auto keep = weak_from_this().lock();
  if (content_) content_->beginAppearanceTransition(false, animated);
  visible_ = false;
  container_->removeFromSuperview();
  // The closed panel lets go of its content's view, which a memory warning may then unload like any
  // screen in no window; the next presentation puts it back.
  if (content_ && content_->isViewLoaded() && content_->view()->superview() == container_.get())
    content_->view()->removeFromSuperview();
  forget(this);
  if (content_) content_->endAppearanceTransition(animated);
}

void Popover::dismissPopoverAnimated(bool animated) { close(animated); }

bool Popover::tapOutside() {
  if (!visible_) return false;
  auto keep = weak_from_this().lock();
  // Held across close(), so the delegate that was asked is the one told. Having no delegate counts
  // as consent.
  auto delegate = delegate_.lock();
  if (delegate && !delegate->popoverControllerShouldDismissPopover(*this)) return false;
  close(true);
  if (delegate) delegate->popoverControllerDidDismissPopover(*this);
  return true;
}

void Popover::dismissAllVisible(bool notifyDelegates, const PopoverDelegate* ofDelegate) {
  // Works on a copy holding strong references, since close() erases from the shared list during
  // the loop. Delegates are not asked for consent here.
  for (const auto& popover : visiblePopovers()) {
    auto delegate = popover->delegate_.lock();
    // With a filter given, a popover whose delegate is gone or was never set is skipped as well.
    if (ofDelegate && delegate.get() != ofDelegate) continue;
    popover->close(true);
    if (notifyDelegates && delegate) delegate->popoverControllerDidDismissPopover(*popover);
  }
}

std::vector<std::shared_ptr<Popover>> Popover::visiblePopovers() {
  std::vector<std::shared_ptr<Popover>> result;
  for (auto& weak : shownPopovers())
    if (auto popover = weak.lock(); popover && popover->isPopoverVisible()) result.push_back(std::move(popover));
  return result;
}

}  // namespace platform::ui
