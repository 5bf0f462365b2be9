#include "platform/ui/Popover.h"

#include <algorithm>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
std::vector<std::weak_ptr<Popover>>& shownPopovers() {
  static std::vector<std::weak_ptr<Popover>> list;
  return list;
}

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
  if (content_) contentSize_ = content_->contentSizeForViewInPopover();
}

Popover::~Popover() {
  // Going away while on screen: take the panel off quietly.
  if (visible_) {
    visible_ = false;
    if (content_) content_->beginAppearanceTransition(false, false);
    container_->removeFromSuperview();
    if (content_) content_->endAppearanceTransition(false);
  }
  forget(this);
}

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
  anchorItem_ = item;
  present(Anchor::BarButtonItem, Rect(), nullptr, arrowDirections, animated);
}

void Popover::present(Anchor anchor, const Rect& rect, View* view, int arrows, bool animated) {
  anchor_ = anchor;
  anchorRect_ = rect;
  anchorView_ = view ? view->sharedAs<View>() : nullptr;
  permittedArrows_ = arrows;
  lastPresentAnimated_ = animated;
  arrowDirection_ = ArrowUp;
  for (int direction : {ArrowUp, ArrowDown, ArrowLeft, ArrowRight})
    if (arrows & direction) {
      arrowDirection_ = direction;
      break;
    }
  Window* window = view ? view->window() : nullptr;
  if (!window) window = Window::keyWindow();
  bool wasVisible = visible_;
  if (!wasVisible && content_) content_->beginAppearanceTransition(true, animated);
  visible_ = true;
  layoutContainer();
  if (window && container_->superview() != window) window->addSubview(container_);
  if (!wasVisible) {
    auto& list = shownPopovers();
    if (auto self = weak_from_this().lock()) list.push_back(self);
    if (content_) content_->endAppearanceTransition(animated);
  }
}

// The panel goes beside the anchor, on the side its arrow points from.
void Popover::layoutContainer() {
  Rect anchorInWindow = anchorRect_;
  if (auto view = anchorView_.lock()) anchorInWindow = view->convertRectToView(anchorRect_, nullptr);
  double width = contentSize_.width, height = contentSize_.height;
  double x = anchorInWindow.midX() - width / 2, y = anchorInWindow.maxY();
  switch (arrowDirection_) {
    case ArrowDown: y = anchorInWindow.minY() - height; break;
    case ArrowLeft: x = anchorInWindow.maxX(), y = anchorInWindow.midY() - height / 2; break;
    case ArrowRight: x = anchorInWindow.minX() - width, y = anchorInWindow.midY() - height / 2; break;
    default: break;
  }
  // The panel stays on screen: an anchor near an edge moves it along that edge, never past it.
  Window* window = nullptr;
  if (auto view = anchorView_.lock()) window = view->window();
  if (!window) window = Window::keyWindow();
  if (window) {
    const Rect bounds = window->bounds();
    x = std::max(bounds.minX(), std::min(x, bounds.maxX() - width));
    y = std::max(bounds.minY(), std::min(y, bounds.maxY() - height));
  }
  container_->setFrame(Rect(x, y, width, height));
  if (content_ && visible_) {
    auto view = content_->view();
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view->setFrame(Rect(0, 0, width, height));
    if (view->superview() != container_.get()) container_->addSubview(view);
  }
}

void Popover::close(bool animated) {
  if (!visible_) return;
  auto keep = weak_from_this().lock();
  if (content_) content_->beginAppearanceTransition(false, animated);
  visible_ = false;
  container_->removeFromSuperview();
  forget(this);
  if (content_) content_->endAppearanceTransition(animated);
}

void Popover::dismissPopoverAnimated(bool animated) { close(animated); }

bool Popover::tapOutside() {
  if (!visible_) return false;
  auto keep = weak_from_this().lock();
  auto delegate = delegate_.lock();
  if (delegate && !delegate->popoverControllerShouldDismissPopover(*this)) return false;
  close(true);
  if (delegate) delegate->popoverControllerDidDismissPopover(*this);
  return true;
}

std::vector<std::shared_ptr<Popover>> Popover::visiblePopovers() {
  std::vector<std::shared_ptr<Popover>> result;
  for (auto& weak : shownPopovers())
    if (auto popover = weak.lock(); popover && popover->isPopoverVisible()) result.push_back(std::move(popover));
  return result;
}

}  // namespace platform::ui
