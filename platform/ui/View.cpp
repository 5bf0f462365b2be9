/*
 * Maintains a tree of views in which a parent owns its subviews and each subview points back
 * without owning. A view's place is stored as centre, bounds and transform; the frame is worked
 * out from these, and points cross the tree one superview at a time through the same three. A
 * change of size resizes the subviews at once but only marks layout and drawing, which
 * layoutAndDisplayTree carries out later. Changes of parent call the hooks before and after the
 * link changes, and hit testing walks the tree from front to back.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"

namespace platform::ui {

View::View() : View(Rect()) {}

View::View(const Rect& frame) : layer_(std::make_shared<Layer>()) {
  // A raw pointer back to this view; the layer is shared and may outlive it, so the destructor
  // clears the pointer.
  layer_->view_ = this;
  center_ = {frame.midX(), frame.midY()};
  bounds_ = Rect(0, 0, frame.width(), frame.height());
}

View::~View() {
  // Subviews held elsewhere live on, and must not point to a superview that is gone.
  for (auto& sub : subviews_) sub->superview_ = nullptr;
  layer_->view_ = nullptr;
}

// --- Geometry

Rect View::frame() const {
  // The rectangle is centred on zero so that the transform turns it about the view's centre. A
  // view of 100 by 40 centred at (50, 20) and given a quarter turn has the frame (30, -30, 40,
  // 100). The origin of the bounds plays no part.
  Rect local(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height);
  Rect turned = transform_.isIdentity() ? local : transform_.apply(local);
  return turned.offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) {
  Rect f = frame.standardized();
  Size oldSize = bounds_.size;
  center_ = {f.midX(), f.midY()};
  Size size = f.size;
  if (!transform_.isIdentity()) {
    // Keep the transform; the bounds take the size that the transform turns into the frame's.
    Size inner = transform_.inverted().apply(size);
    // Turning can make the sizes negative: a half turn makes 40 by 20 into -40 by -20.
    size = {std::fabs(inner.width), std::fabs(inner.height)};
  }
  bounds_.size = size;
  // A mere move changes no bounds, so it calls for neither layout nor resizing.
  if (!(oldSize == size)) sizeChanged(oldSize);
}

void View::setBounds(const Rect& bounds) {
  Size oldSize = bounds_.size;
  bounds_ = bounds;
  // A new origin alone shifts the content without resizing anything.
  if (!(oldSize == bounds.size)) sizeChanged(oldSize);
}

void View::sizeChanged(Size oldSize) {
  needsLayout_ = true;
  if (contentMode_ == ContentMode::Redraw) needsDisplay_ = true;
  if (!autoresizesSubviews_) return;
  auto subviews = subviews_;  // a resize hook may change the list
  // Each subview that changes size goes through setFrame and so passes the change down to its own
  // subviews.
  for (auto& sub : subviews) sub->resizeWithOldSuperviewSize(oldSize);
}

namespace {
// Shares the change of the superview's extent among the flexible parts of one axis (margin before, the
// view's length, margin after) in proportion to their present sizes, or equally when those are all zero.
void distribute(double& position, double& length, double oldTotal, double newTotal, bool flexBefore, bool flexLength,
                bool flexAfter) {
  double delta = newTotal - oldTotal;
  int flexible = int(flexBefore) + int(flexLength) + int(flexAfter);
  if (delta == 0 || flexible == 0) return;
  // Example: a view 60 long at 20 in a total of 100 has 20 after it. If the total grows to 200
  // with both margins flexible, each takes 100 * 20 / 40 = 50, so the view moves to 70 and stays
  // centred.
  double before = position, after = oldTotal - position - length;
  double sum = (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
  double shareBefore, shareLength;
  if (sum != 0) {
    shareBefore = flexBefore ? delta * before / sum : 0;
    shareLength = flexLength ? delta * length / sum : 0;
  } else {
    // A view filling its superview has margins of zero to go by; if both are flexible, a growth of
    // 100 gives each 50.
    shareBefore = flexBefore ? delta / flexible : 0;
    shareLength = flexLength ? delta / flexible : 0;
  }
  position += shareBefore;
  // Shrinking stops at zero. The margin after gets no value of its own, being whatever is left.
  length = std::max(0.0, length + shareLength);
}
}  // namespace

void View::resizeWithOldSuperviewSize(Size oldSize) {
  if (!superview_ || autoresizingMask_ == AutoresizingNone) return;
  // The superview must already have its new bounds; the old size comes only through the argument.
  Size now = superview_->bounds().size;
  Rect f = frame();
  int m = autoresizingMask_;
  distribute(f.origin.x, f.size.width, oldSize.width, now.width, m & FlexibleLeftMargin, m & FlexibleWidth,
             m & FlexibleRightMargin);
  distribute(f.origin.y, f.size.height, oldSize.height, now.height, m & FlexibleTopMargin, m & FlexibleHeight,
             m & FlexibleBottomMargin);
  if (!(f == frame())) setFrame(f);
}

Point View::toSuperview(Point p) const {
  // Taken relative to the middle of the bounds, whose origin is the scrolled offset. With bounds
  // (0, 100, 320, 480) centred at (160, 240), the point (10, 120) becomes (-150, -220) and then
  // (10, 20).
  Point local{p.x - bounds_.origin.x - bounds_.size.width / 2, p.y - bounds_.origin.y - bounds_.size.height / 2};
  Point turned = transform_.isIdentity() ? local : transform_.apply(local);
  return {turned.x + center_.x, turned.y + center_.y};
}

Point View::fromSuperview(Point p) const {
  // Undoes toSuperview step by step in reverse order, so the two must be changed together.
  Point local{p.x - center_.x, p.y - center_.y};
  if (!transform_.isIdentity()) local = transform_.inverted().apply(local);
  return {local.x + bounds_.origin.x + bounds_.size.width / 2, local.y + bounds_.origin.y + bounds_.size.height / 2};
}

Point View::convertPointToWindow(Point point) const {
  for (const View* v = this; v; v = v->superview_) point = v->toSuperview(point);
  return point;
}

Point View::convertPointFromWindow(Point point) const {
  // The conversion has to start at the root, but the links lead only upward, so the path is
  // collected first and walked backwards.
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) point = (*it)->fromSuperview(point);
  return point;
}

Point View::convertPointToView(Point point, const View* view) const {
  Point inWindow = convertPointToWindow(point);
  return view ? view->convertPointFromWindow(inWindow) : inWindow;
}

Point View::convertPointFromView(Point point, const View* view) const {
  // Without a view the point is taken as being in window coordinates already.
  Point inWindow = view ? view->convertPointToWindow(point) : point;
  return convertPointFromWindow(inWindow);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
  Point a = convertPointToView(rect.origin, view);
  Point b = convertPointToView({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view);
  // A half turn swaps the two converted corners, which would leave negative sizes; standardizing
  // puts them right.
  return Rect(a.x, a.y, b.x - a.x, b.y - a.y).standardized();
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  Point a = convertPointFromView(rect.origin, view);
  Point b = convertPointFromView({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view);
  return Rect(a.x, a.y, b.x - a.x, b.y - a.y).standardized();
}

// --- Hierarchy

Window* View::window() const {
  const View* root = this;
  while (root->superview_) root = root->superview_;
  // Null when the topmost view is not a window, as in a tree not yet shown.
  return dynamic_cast<Window*>(const_cast<View*>(root));
}

void View::notifyWindowChange(Window* newWindow, bool after) {
  if (after)
    didMoveToWindow();
  else
    willMoveToWindow(newWindow);
  // The hooks may add or remove subviews, so the walk goes over a copy, which also keeps each one
  // alive.
  auto subviews = subviews_;
  for (auto& sub : subviews) sub->notifyWindowChange(newWindow, after);
}

void View::detachFromSuperview() {
  if (!superview_) return;
  View* parent = superview_;
  // Called while the view is still in the list and linked to its parent.
  parent->willRemoveSubview(*this);
  auto& list = parent->subviews_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; });
  // Cleared before the erase, which may drop the last reference and destroy this view.
  superview_ = nullptr;
  if (it != list.end()) list.erase(it);
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index) {
  // Putting a view inside itself or its own descendant would close a loop, and every walk up the
  // superviews would run forever.
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  // Keeps the view alive while it is between the old list and the new one.
  auto keep = view;
  Window* oldWindow = view->window();
  Window* newWindow = window();
  view->willMoveToSuperview(this);
  // Moving within one window sends no window notices.
  if (oldWindow != newWindow) view->notifyWindowChange(newWindow, false);
  if (view->superview_ == this) {
    auto& list = subviews_;
    auto it = std::find(list.begin(), list.end(), view);
    std::size_t old = std::size_t(it - list.begin());
    list.erase(it);
    // Removing the view shifts those after it down. In A, B, C, moving A to index 2 leaves B, C
    // and index 1, which gives B, A, C: A stands just before C, as asked.
    if (index > old && index > 0) --index;
  } else {
    view->detachFromSuperview();
  }
  // Lets addSubview pass an index past the end to mean the front.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
  view->superview_ = this;
  view->didMoveToSuperview();
  if (oldWindow != newWindow) view->notifyWindowChange(newWindow, true);
  didAddSubview(*view);
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubviewAtIndex(view, subviews_.size() + 1); }

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const auto& v) { return v.get() == sibling; });
  // When the sibling is not a subview here, the view goes to the front.
  if (it == subviews_.end()) return addSubview(view);
  insertSubviewAtIndex(view, std::size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const auto& v) { return v.get() == sibling; });
  if (it == subviews_.end()) return addSubview(view);
  insertSubviewAtIndex(view, std::size_t(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // The superview's list may hold the last reference, and hooks still run after the view has left
  // it.
  auto keep = sharedAs<View>();
  // Read before detaching, after which the way up to the window is gone.
  Window* oldWindow = window();
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(nullptr, false);
  // A first responder leaving the tree gives up its role.
  if (auto* first = dynamic_cast<View*>(Responder::firstResponder()); first && first->isDescendantOfView(this))
    first->resignFirstResponder();
  detachFromSuperview();
  didMoveToSuperview();
  if (oldWindow) notifyWindowChange(nullptr, true);
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](const auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  // The copy keeps the view alive between erase and insertion. Only the order changes, so no hook
  // is called.
  auto keep = *it;
  subviews_.erase(it);
  subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](const auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
}

void View::exchangeSubviews(std::size_t index1, std::size_t index2) {
  if (index1 < subviews_.size() && index2 < subviews_.size()) std::swap(subviews_[index1], subviews_[index2]);
}

bool View::isDescendantOfView(const View* view) const {
  // The walk starts at the view itself, which therefore counts as its own descendant.
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Searches depth first from this view, so an earlier subview's whole branch comes before the
  // next subview.
  if (tag_ == tag) return sharedAs<View>();
  for (auto& sub : subviews_) {
    if (sub->tag_ == tag) return sub;
    if (auto found = sub->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// --- Appearance

void View::setHidden(bool hidden) {
  hidden_ = hidden;
  layer_->setHidden(hidden);
}

void View::setAlpha(double alpha) {
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  layer_->setOpacity(alpha_);
}

void View::setBackgroundColor(const Color& color) {
  backgroundColor_ = color;
  layer_->setBackgroundColor(color);
}

// --- Layout and drawing

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared first, so that a request for layout made during layoutSubviews stays for the next
    // pass.
    needsLayout_ = false;
    layoutSubviews();
  }
  // Subviews are visited even when this view needed no layout, as one deeper down may.
  auto subviews = subviews_;
  for (auto& sub : subviews) sub->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
  // By default the fitting size is the present one, so this has an effect where sizeThatFits is
  // overridden.
  Size size = sizeThatFits(bounds_.size);
  Rect f = frame();
  setFrame(Rect(f.origin, size));
}

void View::drawRect(const Rect&) {}

void View::displayIfNeeded() {
  if (!needsDisplay_) return;
  needsDisplay_ = false;
  auto context = std::make_shared<graphics::GraphicsContext>(bounds_.size);
  // While pushed, this is the current context that drawRect looks up; every push needs its pop, or
  // later drawing would land here.
  graphics::GraphicsContext::pushContext(context);
  drawRect(bounds_);
  graphics::GraphicsContext::popContext();
  lastDrawing_ = context;
  ++drawCount_;
}

void View::layoutAndDisplayTree() {
  // The whole tree is laid out before any drawing, since new sizes can mark views for display.
  layoutIfNeeded();
  std::vector<View*> pending{this};
  while (!pending.empty()) {
    View* v = pending.back();
    pending.pop_back();
    v->displayIfNeeded();
    for (auto& sub : v->subviews_) pending.push_back(sub.get());
  }
}

// --- Events

bool View::pointInside(Point point, const Event*) const { return bounds_.contains(point); }

View* View::hitTest(Point point, const Event* event) {
  // A view that is hidden, disabled or nearly clear takes its whole branch out of the search.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  // A point outside this view never reaches its subviews, even where they stick out.
  if (!pointInside(point, event)) return nullptr;
  // Later subviews lie in front, so the search runs backwards and the first hit wins; with none,
  // the view itself is hit.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* sub = it->get();
    if (View* hit = sub->hitTest(sub->fromSuperview(point), event)) return hit;
  }
  return this;
}

Responder* View::nextResponder() const {
  // A view's controller comes between it and its superview in the chain.
  if (auto controller = viewController_.lock()) return controller.get();
  return superview_;
}

}  // namespace platform::ui
