#pragma once
// Turns a mouse into the touches of the view model. A press and release is a tap (a double click is a
// tap count of 2); a press that moves 10 points inside a scroll view becomes a drag of it, and on release
// the speed of the last moves and the scroll view's deceleration rate give where it comes to rest, glided
// to frame by frame over the scroll view's fixed deceleration time. Wheel and touchpad bursts drag the
// scroll view under the pointer and end 150 ms after their last event, as a flick that comes to rest where
// the content stands: the list acts at once as on any scroll at rest. A secondary click is a two-finger tap
// at the pointer, and the wheel with Ctrl pinches the zooming scroll view under the pointer about it.
// Escape cancels the touch, and with none under way closes the popovers and action
// sheets that are up as a tap outside them would. Parts that views draw themselves (bar items, tabs,
// alert and sheet buttons, segments) are hit where drawn; a press outside a popover or action sheet
// answers it as a tap outside, unless an alert is up: then the alert takes its own taps and a press beside
// it reaches nothing; the status bar scrolls to top. A press on a row that moves sideways past the drag
// distance (more across than down) is a swipe across the row, which shows the Delete button of a row its
// table lets delete; in edit mode a tap on a row's minus does. While a row shows the button, a tap on it
// deletes the row, and any other press hides it (one inside that table does nothing more).
// As on the device, a scroll view holds back its content's touch for kContentTouchDelay: a drag begun
// meanwhile takes the touch whole (the content never hears of it, so a link pressed at a drag's start opens
// nothing), a release meanwhile hands the content its touch's start and end at once, and a drag begun later
// cancels the touch. A press on a gliding scroll view only stops the glide where it stands.
#include <deque>
#include <memory>
#include <optional>

#include "platform/display/DrawingKit.h"
#include "platform/display/TextTouch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/IndexPath.h"

namespace platform::ui {
class ScrollView;
class TableView;
class View;
class Window;
}  // namespace platform::ui

namespace platform::display {

class TouchTranslator {
 public:
  static constexpr double kDragThreshold = 10;
  static constexpr double kWheelBurstEnd = 0.15;
  static constexpr double kWheelStep = 40;  // points per wheel notch
  static constexpr double kPinchPerNotch = 1.25;  // zoom factor of one Ctrl+wheel notch
  static constexpr double kContentTouchDelay = 0.15;

  TouchTranslator() = default;
  ~TouchTranslator();

  // Screen points (the window's coordinates); times in seconds. A press in editable text places its
  // caret (with Shift, `extendsSelection`, extends its selection) and a drag from there selects.
  void press(Point point, double time, int clickCount, bool extendsSelection = false);
  void move(Point point, double time);
  void release(Point point, double time);
  void cancel();
  // The Escape key: cancels the touch under way; else answers the popovers and action sheets on screen as
  // a tap outside them does (nothing while an alert holds the screen). Returns whether it did anything.
  bool escape();
  // A wheel or touchpad step at `point` of (dx, dy) points.
  void wheel(Point point, double dx, double dy);
  // A secondary click at `point`: two fingers pressed and lifted together there.
  void twoFingerTap(Point point, double time);
  // The wheel turned with Ctrl at `point`, `notches` wheel notches (down, negative for up): a pinch of
  // the zooming scroll view there, out for down and in for up, keeping the content under the pointer.
  // Returns whether a scroll view zoomed.
  bool pinch(Point point, double notches);
  // Moves gliding scroll views on; call once a frame.
  void tick(double now);

  bool isTracking() const { return tracking_; }
  // How many presses went only to the popovers and action sheets on screen, closing them as a tap outside
  // them does and reaching nothing under them (as on the device): the tab or button pressed needs a press
  // of its own once they are gone.
  unsigned long pressesAnsweringOverlays() const { return pressesAnsweringOverlays_; }
  bool isDragging() const { return dragging_ != nullptr; }
  bool isGliding() const { return glide_.has_value(); }
  // How many releases have set a scroll view gliding so far.
  unsigned long glidesStarted() const { return glidesStarted_; }

  // Where a drag released with `velocity` (points a second, content direction) comes to rest for a
  // scroll view's deceleration `rate` (kept per millisecond, as the platform's).
  static Point restingOffset(Point offset, Point velocity, double rate);

 private:
  struct Sample {
    Point point;
    double time;
  };
  struct Glide {
    std::weak_ptr<ui::ScrollView> view;
    double start = 0;
  };
  ui::Window* window() const;
  void deliver(int phase, Point point, double time);
  // Takes the touch back from the view it began in (a drag or swipe begins): cancelled if it was handed
  // over, else never handed over.
  void withdrawContentTouch(Point point, double time);
  void deliverHeldTouch();
  // Stops the glides of the scroll views holding `view`; whether one was gliding.
  static bool stopGlidesAbove(ui::View* view);
  bool tapChrome(Point point);
  bool answerOutsideTaps(ui::View* hit);
  void selectRowUnder(Point point);
  bool pressWithDeleteConfirmation(Point point, ui::View* hit);
  bool swipeAcrossRow(Point point, double time);
  void endWheelBurst();

  bool tracking_ = false;
  std::shared_ptr<ui::View> touched_;
  TextTouch text_;
  std::shared_ptr<ui::View> chromeView_;
  std::shared_ptr<ui::ScrollView> scrollCandidate_;
  std::shared_ptr<ui::ScrollView> dragging_;
  // The row a press began on, until the press moves far enough to tell a swipe across it from a drag.
  std::weak_ptr<ui::TableView> swipeTable_;
  ui::IndexPath swipeRow_;
  // The table whose Delete button the press began on.
  std::shared_ptr<ui::TableView> deleteButtonTable_;
  Point pressPoint_;
  double pressTime_ = 0;
  Point dragStartOffset_;
  // The content's touch held back until it is known to be no drag.
  foundation::RunLoop::TaskId heldTouchTask_ = 0;
  int tapCount_ = 1;
  unsigned long pressesAnsweringOverlays_ = 0;
  unsigned long glidesStarted_ = 0;
  std::deque<Sample> samples_;
  std::optional<Glide> glide_;
  std::shared_ptr<ui::ScrollView> wheeling_;
  foundation::RunLoop::TaskId wheelTask_ = 0;
};

}  // namespace platform::display
