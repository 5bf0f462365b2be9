/*
 * Scrolls by moving the origin of the view's own bounds, which is the content offset. A drag runs
 * through beginDragging(), dragTo() and endDragging(); the last may start a glide, which
 * advanceDeceleration() can move along and a run loop task completes in finishDeceleration().
 * Offset changes pass through the one-argument setContentOffset(), which tells the delegate.
 * movingGlide_ marks the moves the glide makes itself, so that other assignments during a glide
 * can shift its path instead.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace platform::ui {

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
  if (decelerationTask_) foundation::RunLoop::main().cancel(decelerationTask_);
  if (animationTask_) foundation::RunLoop::main().cancel(animationTask_);
}

void ScrollView::setContentOffset(Point offset) {
  Rect b = bounds();
  // An unchanged offset causes no scrollViewDidScroll call.
  if (b.origin == offset) return;
  if (decelerating_ && !movingGlide_) {
    // Assigned from outside during a glide (content re-laid out): the glide goes on from there.
    Point delta{offset.x - b.origin.x, offset.y - b.origin.y};
    // Shifting both ends keeps the remaining distance. For a glide from 100 to 500 now at 300,
    // assigning 350 makes it run from 150 to 550.
    decelerationFrom_ = {decelerationFrom_.x + delta.x, decelerationFrom_.y + delta.y};
    decelerationTarget_ = {decelerationTarget_.x + delta.x, decelerationTarget_.y + delta.y};
  }
  b.origin = offset;
  setBounds(b);
  contentOffsetDidChange();
  if (auto d = delegateRef()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  bool moved = !(offset == contentOffset());
  if (animated) {
    // An animated scroll takes the content from a glide where it stands; its own end is told when it ends.
    stopDeceleration();
    // The offset takes its final value at once; only the end-of-animation call waits. A request
    // for the present offset schedules none.
    setContentOffset(offset);
    if (moved) scheduleScrollingAnimationEnd();
    return;
  }
  // A jump lands exactly where asked: a glide under way ends there, and the delegate hears it at rest there.
  movingGlide_ = true;
  setContentOffset(offset);
  movingGlide_ = false;
  stopDeceleration();
}

void ScrollView::scheduleScrollingAnimationEnd() {
  // A newer animated scroll replaces the pending end call, so the delegate hears one end, after
  // the last of them.
  if (animationTask_) foundation::RunLoop::main().cancel(animationTask_);
  std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
  animationTask_ = foundation::RunLoop::main().performAfter(kAnimationDuration, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the delegate is called, which may start another animated scroll and store a
    // new task here.
    self->animationTask_ = 0;
    if (auto d = self->delegateRef()) d->scrollViewDidEndScrollingAnimation(*self);
  });
}

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  setNeedsLayout();
}

void ScrollView::setContentInset(EdgeInsets inset) {
  // For example, a top inset going from 60 to 0 with the content resting at y -60 moves it to 0.
  const bool shrinksTop = inset.top < contentInset_.top;
  contentInset_ = inset;
  // Content at rest above a top edge that moved up (a refresh header closing) comes back to it, as on the
  // platform; a finger or a glide on the content keeps it, and the glide's end respects the new edge.
  if (shrinksTop && !dragging_ && !decelerating_ && contentOffset().y < -inset.top)
    setContentOffset({contentOffset().x, -inset.top});
  setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  Size view = bounds().size;
  Point min = minimumContentOffset();
  // Never less than the minimum, so content smaller than the view rests at its top left and
  // std::clamp gets ordered limits. Content 300 high in a view 500 high with a top inset of 20
  // gives -20, not -200.
  return {std::max(min.x, contentSize_.width + contentInset_.right - view.width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - view.height)};
}

Point ScrollView::clampedOffset(Point offset) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Point offset = contentOffset();
  Size view = bounds().size;
  // The far edge is handled before the near one, so a rectangle larger than the view shows its
  // start. With a view 100 high at offset 0, a rectangle from 50 to 250 first gives 150, then 50.
  if (rect.maxY() > offset.y + view.height) offset.y = rect.maxY() - view.height;
  if (rect.minY() < offset.y) offset.y = rect.minY();
  if (rect.maxX() > offset.x + view.width) offset.x = rect.maxX() - view.width;
  if (rect.minX() < offset.x) offset.x = rect.minX();
  setContentOffset(clampedOffset(offset), animated);
}

void ScrollView::beginDragging() {
  if (!scrollEnabled_) return;
  if (decelerating_) {
    // A finger stops a glide where it is.
    if (decelerationTask_) foundation::RunLoop::main().cancel(decelerationTask_);
    decelerationTask_ = 0;
    decelerating_ = false;
  }
  tracking_ = true;
  dragging_ = true;
  if (auto d = delegateRef()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point offset) {
  if (!dragging_) return;
  // With bouncing on, the content may be dragged past its edges; endDragging() then starts a glide
  // back even if none was asked for.
  if (!bounces_) offset = clampedOffset(offset);
  setContentOffset(offset);
}

void ScrollView::endDragging(bool decelerate, std::optional<Point> restingOffset) {
  if (!dragging_) return;
  tracking_ = false;
  // Without a given resting place, the glide aims at the present offset.
  Point target = restingOffset.value_or(contentOffset());
  if (pagingEnabled_) {
    Size page = bounds().size;
    // Rounds to the nearest page: with pages 320 wide, a target of 500 becomes 640. The size test
    // avoids dividing by zero.
    if (page.width > 0) target.x = std::round(target.x / page.width) * page.width;
    if (page.height > 0) target.y = std::round(target.y / page.height) * page.height;
  }
  // Clamped only when the glide ends, so an inset set meanwhile (a refresh header) is respected.
  bool glides = decelerate || !(clampedOffset(target) == contentOffset());
  dragging_ = false;
  if (auto d = delegateRef()) d->scrollViewDidEndDragging(*this, glides);
  if (!glides) return;
  decelerating_ = true;
  // Read after the delegate call above, which may have moved the content.
  decelerationFrom_ = contentOffset();
  decelerationTarget_ = target;
  if (auto d = delegateRef()) d->scrollViewWillBeginDecelerating(*this);
  if (!decelerating_) return;  // the delegate ended it already
  std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
  if (decelerationTask_) foundation::RunLoop::main().cancel(decelerationTask_);
  decelerationTask_ = foundation::RunLoop::main().performAfter(kDecelerationDuration, [weak] {
    if (auto self = weak.lock()) self->finishDeceleration();
  });
}

// Gives the delegate the same calls as a drag with a glide, but all before returning and with no
// run loop task. Content past an edge still comes back to it.
void ScrollView::endDraggingAtRest() {
  if (!dragging_) return;
  tracking_ = false;
  dragging_ = false;
  if (auto d = delegateRef()) d->scrollViewDidEndDragging(*this, true);
  decelerating_ = true;
  decelerationFrom_ = decelerationTarget_ = contentOffset();
  if (auto d = delegateRef()) d->scrollViewWillBeginDecelerating(*this);
  if (decelerating_) finishDeceleration();
}

void ScrollView::advanceDeceleration(double fraction) {
  if (!decelerating_) return;
  fraction = std::clamp(fraction, 0.0, 1.0);
  // The target is clamped anew at each step, so a changed inset or content size counts at once.
  // Reaching fraction 1 does not end the glide; finishDeceleration() does.
  Point to = clampedOffset(decelerationTarget_);
  movingGlide_ = true;
  setContentOffset({decelerationFrom_.x + (to.x - decelerationFrom_.x) * fraction,
                    decelerationFrom_.y + (to.y - decelerationFrom_.y) * fraction});
  movingGlide_ = false;
}

// Does not check that a glide is under way, so callers must. The last move comes while
// decelerating_ is still set, and the delegate hears of that scroll before it hears of the end.
void ScrollView::finishDeceleration() {
  if (decelerationTask_) foundation::RunLoop::main().cancel(decelerationTask_);
  decelerationTask_ = 0;
  movingGlide_ = true;
  setContentOffset(clampedOffset(decelerationTarget_));
  movingGlide_ = false;
  decelerating_ = false;
  if (auto d = delegateRef()) d->scrollViewDidEndDecelerating(*this);
}

// Unlike finishDeceleration(), leaves the content where it is instead of moving it to the target.
void ScrollView::stopDeceleration() {
  if (!decelerating_) return;
  if (decelerationTask_) foundation::RunLoop::main().cancel(decelerationTask_);
  decelerationTask_ = 0;
  decelerating_ = false;
  if (auto d = delegateRef()) d->scrollViewDidEndDecelerating(*this);
}

bool ScrollView::scrollToTop() {
  if (!scrollsToTop_) return false;
  if (auto d = delegateRef(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
  // The glide ends before the jump; otherwise the assignment would only shift its path and the
  // content would glide on.
  stopDeceleration();
  setContentOffset({contentOffset().x, -contentInset_.top});
  if (auto d = delegateRef()) d->scrollViewDidScrollToTop(*this);
  return true;
}

void ScrollView::setZoomScale(double scale, bool animated) {
  auto d = delegateRef();
  std::shared_ptr<View> zoomView = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  // Without a view from the delegate nothing changes, not even zoomScale_.
  if (!zoomView) return;
  scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  // A transform changes the frame but not the bounds, so this is the unscaled size even when
  // already zoomed.
  Rect unscaled = zoomView->bounds();
  zoomScale_ = scale;
  zoomView->setTransform(AffineTransform::makeScale(scale, scale));
  Rect f = zoomView->frame();
  // Scaling works about the centre, so the frame's origin moves; this brings it back to (0, 0). A
  // 100 by 100 view at scale 2 has its frame at -50, and its centre goes from 50 to 100.
  zoomView->setCenter({zoomView->center().x - f.origin.x, zoomView->center().y - f.origin.y});
  setContentSize({unscaled.size.width * scale, unscaled.size.height * scale});
  d->scrollViewDidZoom(*this);
  // A zoom made while an animated one runs supersedes it: the older one's end is not told, so the
  // delegate never acts on a scale the view has left.
  const unsigned long long zoom = ++zoomCount_;
  if (!animated) {
    zooming_ = false;
    d->scrollViewDidEndZooming(*this, zoomView.get(), scale);
    return;
  }
  zooming_ = true;
  std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
  std::weak_ptr<View> weakView = zoomView;
  // The task's id is not kept; comparing the zoom count takes the place of cancelling it.
  foundation::RunLoop::main().performAfter(kAnimationDuration, [weak, weakView, scale, zoom] {
    auto self = weak.lock();
    if (!self || self->zoomCount_ != zoom) return;
    self->zooming_ = false;
    auto view = weakView.lock();
    if (auto delegate = self->delegateRef()) delegate->scrollViewDidEndZooming(*self, view.get(), scale);
  });
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  Size view = bounds().size;
  if (rect.width() <= 0 || rect.height() <= 0) return;
  // The smaller ratio makes the whole rectangle fit: 300 by 100 in a view of 600 by 400 gives
  // min(2, 4) = 2.
  double scale = std::min(view.width / rect.width(), view.height / rect.height());
  scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  setZoomScale(scale, animated);
  // Comes after the zoom because clamping needs the new content size. It uses zoomScale_, which
  // stays at its old value if there was no view to zoom.
  Point offset{rect.midX() * zoomScale_ - view.width / 2, rect.midY() * zoomScale_ - view.height / 2};
  setContentOffset(clampedOffset(offset));
}

}  // namespace platform::ui
