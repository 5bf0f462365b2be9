/*
 * Turns pointer, wheel and Escape input into touches, scroll drags and row actions. A press picks
 * who gets it (a Delete button, editable text, a view that draws its own parts, or the view hit)
 * and records that in members; move, release and cancel act on whichever of them is set. tracking_
 * marks a press under way, and the wheel and pinch are ignored meanwhile. Two run loop tasks work
 * beside this, one handing over a delayed touch and one ending a wheel burst. A glide started by
 * release advances only through tick.
 */
#include "platform/display/TouchTranslator.h"

#include <algorithm>
#include <cmath>

#include "platform/display/ChromeLayout.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace platform::display {

using ui::ScrollView;
using ui::View;

namespace {

// A press on one of these becomes chromeView_ and is answered on release through
// ChromeLayout::tap, instead of being delivered as touches.
bool drawsOwnParts(const View* view) {
  return dynamic_cast<const ui::NavigationBar*>(view) || dynamic_cast<const ui::TabBar*>(view) ||
         dynamic_cast<const ui::AlertView*>(view) || dynamic_cast<const ui::ActionSheet*>(view) ||
         dynamic_cast<const ui::SegmentedControl*>(view) || dynamic_cast<const ui::SearchBar*>(view);
}

// The search starts at `view` itself and passes over scroll views with scrolling turned off, so an
// enabled one further out can still be dragged.
std::shared_ptr<ScrollView> scrollViewAbove(View* view) {
  for (View* v = view; v; v = v->superview())
    if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scroll->isScrollEnabled())
      return scroll->sharedAs<ScrollView>();
  return nullptr;
}

// A null `view` is inside nothing, which lets a press that hit no view, or escape, count as
// outside every overlay.
bool isInside(const View* view, const View* ancestor) { return view && ancestor && view->isDescendantOfView(ancestor); }

}  // namespace

// Both tasks capture `this`, so they must not outlive the translator.
TouchTranslator::~TouchTranslator() {
  if (wheelTask_) foundation::RunLoop::main().cancel(wheelTask_);
  if (heldTouchTask_) foundation::RunLoop::main().cancel(heldTouchTask_);
}

ui::Window* TouchTranslator::window() const { return ui::Window::keyWindow(); }

Point TouchTranslator::restingOffset(Point offset, Point velocity, double rate) {
  // Speed falls by `rate` each millisecond: the distance left is v·r/(1−r) per millisecond of speed.
  rate = std::clamp(rate, 0.0, 0.9999);
  // The sum r + r² + ... equals r/(1−r), and the 1000 turns points a second into points a
  // millisecond. A rate of 0.998 gives 0.499, so 1000 points a second travels 499 points. The
  // clamp above keeps a rate of 1 from dividing by zero.
  double factor = rate / (1 - rate) / 1000;
  return {offset.x + velocity.x * factor, offset.y + velocity.y * factor};
}

void TouchTranslator::deliver(int phase, Point point, double time) {
  if (!touched_) return;
  ui::Event event;
  event.timestamp = time;
  ui::Touch touch(touched_, point, tapCount_, static_cast<ui::Touch::Phase>(phase), time);
  event.allTouches.push_back(touch);
  // Holds the view through its handler, which could lead back to cancel and reset touched_.
  auto keep = touched_;
  switch (static_cast<ui::Touch::Phase>(phase)) {
    case ui::Touch::Phase::Began: keep->touchesBegan(event.allTouches, event); break;
    case ui::Touch::Phase::Moved:
    case ui::Touch::Phase::Stationary: keep->touchesMoved(event.allTouches, event); break;
    case ui::Touch::Phase::Ended: keep->touchesEnded(event.allTouches, event); break;
    case ui::Touch::Phase::Cancelled: keep->touchesCancelled(event.allTouches, event); break;
  }
}

void TouchTranslator::withdrawContentTouch(Point point, double time) {
  // A non-zero id means the view has not yet heard of the touch, so dropping the task is enough.
  // Otherwise it is told of the cancel; with touched_ empty, deliver does nothing.
  if (heldTouchTask_) {
    foundation::RunLoop::main().cancel(heldTouchTask_);
    heldTouchTask_ = 0;
  } else {
    deliver(int(ui::Touch::Phase::Cancelled), point, time);
  }
  touched_.reset();
}

void TouchTranslator::deliverHeldTouch() {
  if (!heldTouchTask_) return;
  foundation::RunLoop::main().cancel(heldTouchTask_);
  heldTouchTask_ = 0;
  // The touch begins with the place and time of the press, not of this call, so the view sees the
  // real duration.
  deliver(int(ui::Touch::Phase::Began), pressPoint_, pressTime_);
}

bool TouchTranslator::stopGlidesAbove(View* view) {
  bool stopped = false;
  // Goes all the way up, so nested scroll views that glide together are all stopped.
  for (View* v = view; v; v = v->superview()) {
    auto* scroll = dynamic_cast<ScrollView*>(v);
    if (!scroll || !scroll->isDecelerating()) continue;
    auto keep = scroll->sharedAs<ScrollView>();
    scroll->stopDeceleration();
    stopped = true;
  }
  return stopped;
}

// A press outside the popovers and action sheets on screen answers them as a tap outside.
bool TouchTranslator::answerOutsideTaps(View* hit) {
  bool answered = false;
  for (auto& popover : ui::Popover::visiblePopovers()) {
    if (isInside(hit, popover->containerView().get())) continue;
    bool passthrough = false;
    for (auto& weak : popover->passthroughViews())
      if (auto view = weak.lock(); view && isInside(hit, view.get())) passthrough = true;
    // tapOutside stands first in the `||` so that it runs for each such popover even after an
    // earlier one has answered.
    if (!passthrough) answered = popover->tapOutside() || answered;
  }
  for (auto& sheet : ui::ActionSheet::visibleSheets()) {
    if (isInside(hit, sheet.get())) continue;
    sheet->tapOutside();
    answered = true;
  }
  return answered;
}

void TouchTranslator::press(Point point, double time, int clickCount, bool extendsSelection) {
  // Ends a press that never got its release, so two presses cannot share the members below.
  cancel();
  ui::Window* win = window();
  if (!win || ui::Application::shared().isIgnoringInteractionEvents()) return;
  auto& app = ui::Application::shared();
  if (!app.isStatusBarHidden() && point.y < 20) {
    // A tap on the status bar: the scroll view that scrolls to top does.
    std::vector<View*> pending{win};
    // Depth first, front of the subview list first: children are pushed in reverse, so with A and
    // B it is A that is popped next. A hidden scroll view is not chosen, though its subviews are
    // still searched. Either way the press ends here with tracking_ false, so its moves and
    // release are ignored.
    while (!pending.empty()) {
      View* v = pending.back();
      pending.pop_back();
      if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scroll->scrollsToTop() && !scroll->isHidden()) {
        scroll->scrollToTop();
        return;
      }
      for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) pending.push_back(it->get());
    }
    return;
  }
  View* hit = win->hitTest(win->convertPointFromWindow(point), nullptr);
  // An alert holds the screen: it takes its own taps, and a press beside it reaches nothing below.
  if (auto alerts = ui::AlertView::visibleAlerts(); !alerts.empty()) {
    if (!isInside(hit, alerts.back().get())) return;
  } else if (answerOutsideTaps(hit)) {
    // tracking_ stays false, so the rest of this press reaches nothing.
    ++pressesAnsweringOverlays_;
    return;
  }
  swipeTable_.reset();
  deleteButtonTable_.reset();
  // Comes before the test for a null `hit`, so a press on empty space hides the button too.
  if (pressWithDeleteConfirmation(point, hit)) {
    // The press is the Delete button's, or only hides it: it reaches no view.
    tracking_ = true;
    pressPoint_ = point;
    samples_.assign({Sample{point, time}});
    return;
  }
  if (!hit) return;
  tracking_ = true;
  pressPoint_ = point;
  pressTime_ = time;
  tapCount_ = std::max(1, clickCount);
  samples_.assign({Sample{point, time}});
  if (text_.press(hit, point, extendsSelection)) return;
  scrollCandidate_ = scrollViewAbove(hit);
  if (scrollCandidate_) dragStartOffset_ = scrollCandidate_->contentOffset();
  // The first touch on a gliding list only stops it: nothing under it is touched, though it may drag on.
  if (stopGlidesAbove(hit)) {
    // Read again after the stop, so a drag starts from where the content now stands. touched_
    // stays empty, and so a plain release selects no row.
    if (scrollCandidate_) dragStartOffset_ = scrollCandidate_->contentOffset();
    return;
  }
  // Looks for the nearest cell only. The swipe is armed when that cell sits directly in a table
  // that knows its row; otherwise swipeTable_ stays empty.
  for (View* v = hit; v; v = v->superview()) {
    auto* cell = dynamic_cast<ui::TableViewCell*>(v);
    if (!cell) continue;
    auto* table = dynamic_cast<ui::TableView*>(cell->superview());
    if (auto path = table ? table->indexPathForCell(cell) : std::nullopt) {
      swipeTable_ = table->sharedAs<ui::TableView>();
      swipeRow_ = *path;
    }
    break;
  }
  if (drawsOwnParts(hit)) {
    chromeView_ = hit->sharedAs<View>();
    return;
  }
  touched_ = hit->sharedAs<View>();
  if (scrollCandidate_ && scrollCandidate_.get() != hit && scrollCandidate_->delaysContentTouches()) {
    heldTouchTask_ = foundation::RunLoop::main().performAfter(kContentTouchDelay, [this] {
      // Cleared before delivery, because move and withdrawContentTouch read a non-zero id as a
      // touch not yet handed over.
      heldTouchTask_ = 0;
      deliver(int(ui::Touch::Phase::Began), pressPoint_, pressTime_);
    });
    return;
  }
  deliver(int(ui::Touch::Phase::Began), point, time);
}

void TouchTranslator::move(Point point, double time) {
  if (!tracking_) return;
  if (text_.isTracking()) {
    text_.move(point);
    return;
  }
  // The samples give release its speed. Those older than 0.1 s go, but two are kept: with times
  // 0.00, 0.05 and 0.12 the first is dropped, as 0.12 − 0.00 exceeds 0.1.
  samples_.push_back({point, time});
  while (samples_.size() > 2 && time - samples_.front().time > 0.1) samples_.pop_front();
  // The swipe is tried before the drag because both use the same distance; the other way round,
  // the scroll view would take each sideways move. If the swipe declines, the same move can still
  // start a drag.
  if (!dragging_ && swipeAcrossRow(point, time)) return;
  if (!dragging_ && scrollCandidate_) {
    double dx = point.x - pressPoint_.x, dy = point.y - pressPoint_.y;
    if (std::hypot(dx, dy) >= kDragThreshold) {
      // The press becomes a drag: the touch is taken back from the view it began in.
      withdrawContentTouch(point, time);
      // Forgotten so that the release of a drag does not tap a bar item or tab.
      chromeView_.reset();
      dragging_ = scrollCandidate_;
      dragging_->beginDragging();
    }
  }
  if (dragging_) {
    // Measured from the press, not from the last move, so rounding or limits in between do not add
    // up. Pressed at y 300 with offset 100, a pointer at 260 gives 100 − (260 − 300) = 140.
    Point offset{dragStartOffset_.x - (point.x - pressPoint_.x), dragStartOffset_.y - (point.y - pressPoint_.y)};
    Size content = dragging_->contentSize(), size = dragging_->bounds().size;
    // An axis whose content fits and does not bounce stays put. Vertically this also needs content
    // wider than the view, so content that fits both ways still passes vertical movement to
    // dragTo.
    if (content.width <= size.width && !dragging_->alwaysBounceHorizontal()) offset.x = dragStartOffset_.x;
    if (content.height <= size.height && !dragging_->alwaysBounceVertical() && content.width > size.width)
      offset.y = dragStartOffset_.y;
    dragging_->dragTo(offset);
    return;
  }
  // A touch still held back has not begun for its view: it hears of the moves from when it does.
  if (!heldTouchTask_) deliver(int(ui::Touch::Phase::Moved), point, time);
}

bool TouchTranslator::pressWithDeleteConfirmation(Point point, View* hit) {
  auto table = ui::TableView::tableShowingDeleteConfirmation();
  if (!table) return false;
  auto path = table->deleteConfirmationRow();
  auto cell = path ? table->cellForRow(*path) : nullptr;
  // A row without a cell at the moment cannot have its button pressed, so it falls through to
  // hiding.
  if (cell && isInside(hit, cell.get()) &&
      cell->deleteConfirmationButtonFrame().contains(cell->convertPointFromWindow(point))) {
    deleteButtonTable_ = table;
    return true;
  }
  table->hideDeleteConfirmation();
  // True swallows a press elsewhere in the same table; false lets a press outside it carry on as
  // usual.
  return isInside(hit, table.get());
}

bool TouchTranslator::swipeAcrossRow(Point point, double time) {
  auto table = swipeTable_.lock();
  if (!table) return false;
  double dx = point.x - pressPoint_.x, dy = point.y - pressPoint_.y;
  if (std::hypot(dx, dy) < kDragThreshold) return false;
  // Told apart once: more down than across is the list's drag.
  swipeTable_.reset();
  // The row is checked against the current counts since the table may have changed after the
  // press, and userSwipeRow runs last, on a row that exists. A move of (9, 6) is about 10.8 points
  // and goes across; (6, 9) is left to the list.
  if (std::abs(dx) <= std::abs(dy) || table->numberOfSections() <= swipeRow_.section ||
      table->numberOfRowsInSection(swipeRow_.section) <= swipeRow_.row || !table->userSwipeRow(swipeRow_))
    return false;
  withdrawContentTouch(point, time);
  chromeView_.reset();
  // With the touch, chrome view and scroll candidate gone, later moves and the release have
  // nothing to act on.
  scrollCandidate_.reset();
  return true;
}

void TouchTranslator::selectRowUnder(Point point) {
  ui::Window* win = window();
  if (!win) return;
  // Hit-tests afresh, so the row under the release point counts, after any change the touch
  // handlers made.
  View* hit = win->hitTest(win->convertPointFromWindow(point), nullptr);
  if (!hit || dynamic_cast<ui::Control*>(hit)) return;
  for (View* v = hit; v; v = v->superview()) {
    auto* cell = dynamic_cast<ui::TableViewCell*>(v);
    if (!cell) continue;
    auto* table = dynamic_cast<ui::TableView*>(cell->superview());
    if (!table) return;
    auto path = table->indexPathForCell(cell);
    if (!path) return;
    Point local = cell->convertPointFromWindow(point);
    if (table->isEditing() && cell->isEditing() && cell->editingControlFrame().contains(local)) {
      table->userTapDeleteControl(*path);
      return;
    }
    // The accessory takes the right-hand 44 points: in a cell 320 wide, x beyond 276.
    bool accessory = cell->accessoryType() == ui::TableViewCell::AccessoryType::DetailDisclosureButton &&
                     local.x > cell->bounds().width() - 44;
    if (accessory) table->userTapAccessory(*path);
    else table->userSelectRow(*path);
    return;
  }
}

void TouchTranslator::release(Point point, double time) {
  if (!tracking_) return;
  swipeTable_.reset();
  // Moving the pointer out empties the member, so the next press starts without it.
  if (auto table = std::move(deleteButtonTable_)) {
    // Deletes as a button does: when the press ends on it.
    tracking_ = false;
    samples_.clear();
    auto path = table->deleteConfirmationRow();
    auto cell = path ? table->cellForRow(*path) : nullptr;
    if (cell && cell->deleteConfirmationButtonFrame().contains(cell->convertPointFromWindow(point)))
      table->userTapDeleteConfirmation();
    return;
  }
  if (text_.isTracking()) {
    // Brings the selection up to the release point before tracking ends.
    text_.move(point);
    text_.end();
    tracking_ = false;
    samples_.clear();
    return;
  }
  if (dragging_) move(point, time);  // the content ends under the pointer
  // Cleared after the final move above, which would return at once without it.
  tracking_ = false;
  samples_.push_back({point, time});
  if (dragging_) {
    auto scroll = std::move(dragging_);
    Point velocity;
    const Sample& first = samples_.front();
    double dt = time - first.time;
    if (dt > 0.001 && time - samples_[samples_.size() - 2].time < 0.1) {
      // Negated because content runs against the pointer: 30 points up in 0.05 s gives +600 points
      // a second. After a pause, the window holds the last sample before it, so the waiting time
      // lowers the speed.
      velocity = {-(point.x - first.point.x) / dt, -(point.y - first.point.y) / dt};
    }
    // Slower releases stop where they are: (30, 40) has a speed of exactly 50 and does not glide.
    bool decelerate = std::hypot(velocity.x, velocity.y) > 50;
    if (decelerate) {
      scroll->endDragging(true, restingOffset(scroll->contentOffset(), velocity, scroll->decelerationRate()));
      if (scroll->isDecelerating()) {
        // The start comes from Clock rather than the event's `time`, so the `now` passed to tick
        // must be on that clock too.
        glide_ = Glide{scroll, foundation::Clock::now()};
        ++glidesStarted_;
      }
    } else {
      scroll->endDragging(false);
    }
    scrollCandidate_.reset();
    samples_.clear();
    return;
  }
  scrollCandidate_.reset();
  samples_.clear();
  if (chromeView_) {
    auto view = std::move(chromeView_);
    Point local = view->convertPointFromWindow(point);
    // As with a button, lifting the pointer outside the view taps nothing.
    if (view->pointInside(local, nullptr)) ChromeLayout::tap(*view, local);
    return;
  }
  // True for any touched view that is not a control, table or not. It is worked out before
  // delivery because touched_ is reset before the row is selected.
  bool wasTable = touched_ && !dynamic_cast<ui::Control*>(touched_.get());
  // A tap acts at once: a touch held back begins now, just before it ends.
  deliverHeldTouch();
  deliver(int(ui::Touch::Phase::Ended), point, time);
  touched_.reset();
  if (wasTable) selectRowUnder(point);
}

void TouchTranslator::cancel() {
  if (!tracking_) return;
  // Cleared first, so a handler that calls cancel again finds nothing to do.
  tracking_ = false;
  text_.end();
  if (dragging_) {
    dragging_->endDragging(false);
    dragging_.reset();
  }
  withdrawContentTouch(pressPoint_, foundation::Clock::now());
  chromeView_.reset();
  scrollCandidate_.reset();
  swipeTable_.reset();
  deleteButtonTable_.reset();
  samples_.clear();
}

bool TouchTranslator::escape() {
  if (tracking_) {
    cancel();
    return true;
  }
  if (ui::Application::shared().isIgnoringInteractionEvents() || !ui::AlertView::visibleAlerts().empty()) return false;
  return answerOutsideTaps(nullptr);
}

void TouchTranslator::wheel(Point point, double dx, double dy) {
  if (tracking_) return;
  ui::Window* win = window();
  if (!win) return;
  // The scroll view is chosen at the first event and kept for the burst, even if the pointer
  // leaves it.
  if (!wheeling_) {
    View* hit = win->hitTest(win->convertPointFromWindow(point), nullptr);
    wheeling_ = scrollViewAbove(hit);
    if (!wheeling_) return;
    wheeling_->stopDeceleration();
    wheeling_->beginDragging();
  }
  Point offset = wheeling_->contentOffset();
  Point lo = wheeling_->minimumContentOffset(), hi = wheeling_->maximumContentOffset();
  // The wheel stops at the edges without bouncing: at offset 380 with a maximum of 400, a step of
  // 40 ends at 400.
  wheeling_->dragTo({std::clamp(offset.x + dx, lo.x, hi.x), std::clamp(offset.y + dy, lo.y, hi.y)});
  auto& loop = foundation::RunLoop::main();
  // Each event restarts the wait, so the burst ends only after a quiet spell.
  if (wheelTask_) loop.cancel(wheelTask_);
  wheelTask_ = loop.performAfter(kWheelBurstEnd, [this] { endWheelBurst(); });
}

void TouchTranslator::endWheelBurst() {
  wheelTask_ = 0;
  if (!wheeling_) return;
  // Emptied before the call below, so a wheel event arising from it starts a new burst.
  auto scroll = std::move(wheeling_);
  // The wheel has stopped and so has the content: the end is told as a flick's whose glide ends at once
  // where it is, so a list acts on a wheeled scroll at rest as on a dragged one, with nothing left pending.
  scroll->endDraggingAtRest();
}

void TouchTranslator::twoFingerTap(Point point, double time) {
  cancel();
  ui::Window* win = window();
  if (!win || ui::Application::shared().isIgnoringInteractionEvents()) return;
  View* hit = win->hitTest(win->convertPointFromWindow(point), nullptr);
  if (auto alerts = ui::AlertView::visibleAlerts(); !alerts.empty()) {
    if (!isInside(hit, alerts.back().get())) return;
  } else if (answerOutsideTaps(hit)) {
    return;
  }
  if (!hit || drawsOwnParts(hit) || stopGlidesAbove(hit)) return;
  auto view = hit->sharedAs<View>();
  ui::Event event;
  event.timestamp = time;
  for (int finger = 0; finger < 2; ++finger)
    event.allTouches.emplace_back(view, point, 1, ui::Touch::Phase::Began, time);
  view->touchesBegan(event.allTouches, event);
  // Both touches are changed to Ended before the view hears of it, so it sees the two fingers lift
  // together.
  for (auto& touch : event.allTouches) touch = ui::Touch(view, point, 1, ui::Touch::Phase::Ended, time);
  view->touchesEnded(event.allTouches, event);
}

bool TouchTranslator::pinch(Point point, double notches) {
  if (tracking_) return false;
  ui::Window* win = window();
  if (!win || ui::Application::shared().isIgnoringInteractionEvents()) return false;
  View* hit = win->hitTest(win->convertPointFromWindow(point), nullptr);
  for (View* v = hit; v; v = v->superview()) {
    auto* scroll = dynamic_cast<ScrollView*>(v);
    // Scroll views with no zoom range, and below those without a view to zoom, are passed over in
    // favour of one further out.
    if (!scroll || scroll->maximumZoomScale() <= scroll->minimumZoomScale()) continue;
    auto delegate = scroll->delegate();
    auto zoomView = delegate ? delegate->viewForZoomingInScrollView(*scroll) : nullptr;
    if (!zoomView) continue;
    auto keep = scroll->sharedAs<ScrollView>();
    double before = scroll->zoomScale();
    // The content point under the pointer stays under it.
    Point inScroll = scroll->convertPointFromWindow(point);
    Point offset = scroll->contentOffset();
    Point onScreen{inScroll.x - offset.x, inScroll.y - offset.y};
    scroll->setZoomScale(before * std::pow(kPinchPerNotch, -notches), false);
    // Uses the scale actually reached, since the scroll view may limit the one asked for. One
    // notch down asks for 1.25⁻¹ = 0.8 times the old scale.
    double factor = before > 0 ? scroll->zoomScale() / before : 1;
    // With the pointer at content x 300 and offset 200, it is 100 into the view; a factor of 1.25
    // gives 375 − 100 = 275. The clamp below wins near the edges, where the point may shift.
    Point to{inScroll.x * factor - onScreen.x, inScroll.y * factor - onScreen.y};
    Point lo = scroll->minimumContentOffset(), hi = scroll->maximumContentOffset();
    scroll->setContentOffset({std::clamp(to.x, lo.x, hi.x), std::clamp(to.y, lo.y, hi.y)});
    return true;
  }
  return false;
}

void TouchTranslator::tick(double now) {
  if (!glide_) return;
  auto scroll = glide_->view.lock();
  // The glide is dropped once its view is gone or something else, such as a press or the wheel,
  // has stopped it.
  if (!scroll || !scroll->isDecelerating()) {
    glide_.reset();
    return;
  }
  double t = std::clamp((now - glide_->start) / ScrollView::kDecelerationDuration, 0.0, 1.0);
  // Fast at first and slowing to rest: halfway through the time, 1 − 0.5³ = 0.875 of the way is
  // covered.
  scroll->advanceDeceleration(1 - (1 - t) * (1 - t) * (1 - t));
}

}  // namespace platform::display
