#pragma once
// A scroll view: a window onto content larger than itself. The bounds' origin is the content offset.
// Offsets are never clamped when set; a user's drag released outside the content bounces back to the
// nearest edge while decelerating. Animated scrolling and zooming end after kAnimationDuration on the
// run loop, deceleration after kDecelerationDuration. A glide ends cleanly whatever interrupts it, and
// the delegate is told: a scroll the program asks for, animated or not (a jump to a row, to the top), ends
// it and lands exactly where asked; a finger pressed on the content stops it where it stands. Only an
// offset assigned directly (the content re-laid out under it) moves the whole glide with it.
#include <memory>
#include <optional>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ScrollView : public View {
 public:
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kDecelerationDuration = 0.5;

  ScrollView();
  explicit ScrollView(const Rect& frame);
  ~ScrollView() override;

  ScrollViewDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  Point contentOffset() const { return bounds().origin; }
  // Assigns the offset; a glide under way goes on from there.
  void setContentOffset(Point offset);
  // Scrolls there, ending any glide first.
  void setContentOffset(Point offset, bool animated);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets inset);
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets insets) { indicatorInsets_ = insets; }
  // The largest offset the content allows in each direction (never below the smallest).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // Scrolls the least distance that shows `rect` (content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isTracking() const { return tracking_; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool can) { canCancelContentTouches_ = can; }
  int indicatorStyle() const { return indicatorStyle_; }
  void setIndicatorStyle(int style) { indicatorStyle_ = style; }
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }

  // --- Zooming: the delegate's view for zooming is scaled by its transform.
  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double scale, bool animated = false);
  double minimumZoomScale() const { return minimumZoomScale_; }
  void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
  double maximumZoomScale() const { return maximumZoomScale_; }
  void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
  bool bouncesZoom() const { return bouncesZoom_; }
  void setBouncesZoom(bool b) { bouncesZoom_ = b; }
  // Zooms so that `rect` (in the zooming view's coordinates) fills the view, within the scale limits.
  void zoomToRect(const Rect& rect, bool animated);
  bool isZooming() const { return zooming_; }

  // --- A user's finger (the test driver and the display call these).
  void beginDragging();
  // Moves the content under the finger to `offset` (telling the delegate it scrolled).
  void dragTo(Point offset);
  // Lifts the finger. With `decelerate` the content glides on to `restingOffset` (or stays where it is),
  // ending after kDecelerationDuration; outside the content it bounces back to the nearest edge.
  void endDragging(bool decelerate, std::optional<Point> restingOffset = std::nullopt);
  // Lifts the finger from content that has already come to rest (a wheel that stopped): told as a flick
  // whose glide ends at once where the content stands, so the delegate acts as on any scroll at rest.
  void endDraggingAtRest();
  // Moves a glide under way `fraction` (0 to 1) of its way from where the finger left it to where it comes
  // to rest (the display calls this once a frame); nothing without a glide.
  void advanceDeceleration(double fraction);
  // A tap on the status bar: back to the top when the delegate agrees.
  bool scrollToTop();
  // Ends a glide under way where the content stands, telling the delegate (a finger that catches it).
  void stopDeceleration();

 protected:
  // Subclasses (tables) re-lay out their content when the offset moves.
  virtual void contentOffsetDidChange() {}

 private:
  Point clampedOffset(Point offset) const;
  void finishDeceleration();
  void scheduleScrollingAnimationEnd();
  std::shared_ptr<ScrollViewDelegate> delegateRef() const { return delegate_.lock(); }

  std::weak_ptr<ScrollViewDelegate> delegate_;
  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool tracking_ = false;
  bool zooming_ = false;
  unsigned long long zoomCount_ = 0;  // zooms made, so an animated one knows it was superseded
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool pagingEnabled_ = false;
  bool scrollsToTop_ = true;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool delaysContentTouches_ = true;
  bool canCancelContentTouches_ = true;
  int indicatorStyle_ = 0;
  double decelerationRate_ = 0.998;
  double zoomScale_ = 1;
  double minimumZoomScale_ = 1;
  double maximumZoomScale_ = 1;
  bool bouncesZoom_ = true;
  // The glide under way: from where the finger left the content to where it comes to rest.
  Point decelerationFrom_;
  Point decelerationTarget_;
  bool movingGlide_ = false;  // the glide itself is moving the content
  foundation::RunLoop::TaskId decelerationTask_ = 0;
  foundation::RunLoop::TaskId animationTask_ = 0;
};

}  // namespace platform::ui
