/*
 * Sorts raw touches into taps and reports each to a weakly held delegate. Two flags carry the
 * state of a gesture from the first finger down to the last one up, and the tap location is stored
 * before a handler runs, as the handlers read it from there. A lone tap waits on a main run loop
 * timer, which any new touch cancels.
 */
#include "TapDetectingImageView.h"

#include "platform/ui/Event.h"

namespace veltrin {

using platform::ui::Event;
using platform::ui::Point;
using platform::ui::Touch;

TapDetectingImageView::TapDetectingImageView(const platform::graphics::Image& image) : ImageView(image) {
  setUserInteractionEnabled(true);
  setMultipleTouchEnabled(true);
}

TapDetectingImageView::~TapDetectingImageView() { cancelPendingSingleTap(); }

Point TapDetectingImageView::midpointOfTouchPoints(Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

void TapDetectingImageView::cancelPendingSingleTap() {
  if (pendingSingleTap_) platform::foundation::RunLoop::main().cancel(*pendingSingleTap_);
  pendingSingleTap_.reset();
}

void TapDetectingImageView::handleSingleTap() {
  // The task has already fired, so its id is dropped before the delegate runs.
  pendingSingleTap_.reset();
  if (auto d = delegate_.lock()) d->tapDetectingImageViewGotSingleTapAtPoint(*this, tapLocation_);
}

void TapDetectingImageView::handleDoubleTap() {
  if (auto d = delegate_.lock()) d->tapDetectingImageViewGotDoubleTapAtPoint(*this, tapLocation_);
}

void TapDetectingImageView::handleTwoFingerTap() {
  if (auto d = delegate_.lock()) d->tapDetectingImageViewGotTwoFingerTapAtPoint(*this, tapLocation_);
}

void TapDetectingImageView::touchesBegan(const std::vector<Touch>&, const Event& event) {
  cancelPendingSingleTap();
  // Counts the view's touches in the whole event, so a finger joining one that already rests there
  // makes two.
  std::size_t mine = event.touchesForView(this).size();
  if (mine > 1) multipleTouches_ = true;
  if (mine > 2) twoFingerTapIsPossible_ = false;
}

void TapDetectingImageView::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  if (touches.empty()) return;
  // True when no finger of this view stays down after this call.
  bool allEnded = touches.size() == event.touchesForView(this).size();
  if (!multipleTouches_) {
    const Touch& touch = touches.front();
    tapLocation_ = touch.locationInView(this);
    if (touch.tapCount() == 1) {
      // The timer holds the view weakly, so a waiting tap doesn't prolong its life.
      std::weak_ptr<TapDetectingImageView> weak = sharedAs<TapDetectingImageView>();
      cancelPendingSingleTap();
      pendingSingleTap_ = platform::foundation::RunLoop::main().performAfter(kSingleTapDelay, [weak] {
        if (auto self = weak.lock()) self->handleSingleTap();
      });
    } else if (touch.tapCount() == 2) {
      // The first tap's timer was cancelled when the second touch began, so no single tap comes as
      // well.
      handleDoubleTap();
    }
  } else if (twoFingerTapIsPossible_) {
    if (touches.size() == 2 && allEnded) {
      if (touches[0].tapCount() == 1 && touches[1].tapCount() == 1) {
        tapLocation_ = midpointOfTouchPoints(touches[0].locationInView(this), touches[1].locationInView(this));
        handleTwoFingerTap();
      }
    } else if (touches.size() == 1 && !allEnded) {
      // One finger of two is up: its point is parked in tapLocation_ until the other lifts. Lifts
      // at (10, 20) and then (30, 40) report (20, 30).
      if (touches[0].tapCount() == 1)
        tapLocation_ = touches[0].locationInView(this);
      else
        twoFingerTapIsPossible_ = false;
    } else if (touches.size() == 1 && allEnded) {
      if (touches[0].tapCount() == 1) {
        tapLocation_ = midpointOfTouchPoints(tapLocation_, touches[0].locationInView(this));
        handleTwoFingerTap();
      }
    }
  }
  if (allEnded) {
    // Reset only after the last finger lifts; until then a third finger keeps the gesture ruled
    // out.
    twoFingerTapIsPossible_ = true;
    multipleTouches_ = false;
  }
}

void TapDetectingImageView::touchesCancelled(const std::vector<Touch>&, const Event&) {
  twoFingerTapIsPossible_ = true;
  multipleTouches_ = false;
}

}  // namespace veltrin
