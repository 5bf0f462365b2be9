/*
 * Plays a person's finger on a found control. Each action works out the middle of the control's
 * frame in window points, asks by a hit test whether a touch there would reach the control, and
 * then sends press, move and release through a TouchTranslator with times of its own making. The
 * answer to the hit test is what the caller gets back; the touch is sent in either case.
 */
#include "support/controls/FoundControl.h"

#include <gtest/gtest.h>

#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace veltrin::testing {

using platform::foundation::Clock;
using platform::graphics::Point;
using platform::graphics::Rect;
namespace ui = platform::ui;

namespace {

// The window a touch on `view` goes to, made key as a person's click makes it; null (and a failure) when
// the control is on no window.
ui::Window* touchWindow(const ui::View& view, const std::string& path) {
  ui::Window* window = view.window();
  if (!window) {
    ADD_FAILURE() << path << " is in no window: nothing can touch it";
    return nullptr;
  }
  if (!window->isKeyWindow()) window->makeKeyWindow();
  return window;
}

}  // namespace

FoundControl::FoundControl(std::shared_ptr<ui::View> view, Rect frame, std::shared_ptr<ui::BarItem> item,
                           int partIndex, std::string path)
    : view_(std::move(view)), frame_(frame), item_(std::move(item)), partIndex_(partIndex), path_(std::move(path)) {}

// Gives an empty rectangle when nothing was found.
Rect FoundControl::frameInWindow() const { return view_ ? view_->convertRectToView(frame_, nullptr) : Rect(); }

// Needs a view that is in a window, which `touchPoint` has made sure of before either caller gets
// here.
bool FoundControl::landsHere(Point inWindow) const {
  if (ui::Application::shared().isIgnoringInteractionEvents()) return false;
  ui::Window* window = view_->window();
  ui::View* hit = window->hitTest(window->convertPointFromWindow(inWindow), nullptr);
  if (!hit) return false;
  if (hit->isDescendantOfView(view_.get())) return true;
  // A view that takes no touches itself (an image) passes them to what holds it.
  return !view_->isUserInteractionEnabled() && view_->isDescendantOfView(hit);
}

std::optional<Point> FoundControl::touchPoint() const {
  if (!view_ || !touchWindow(*view_, path_)) return std::nullopt;
  // The middle is taken in the view's coordinates first: a frame at (10, 20) sized 100 by 40 gives
  // (60, 40), which is then converted.
  return view_->convertPointToWindow({frame_.midX(), frame_.midY()});
}

bool FoundControl::tap(int tapCount) const {
  auto middle = touchPoint();
  if (!middle) return false;
  // Asked before the touch is sent, since the tap's own effect may remove or cover the control.
  bool lands = landsHere(*middle);
  platform::display::TouchTranslator touches;
  double now = Clock::now();
  touches.press(*middle, now, tapCount);
  touches.release(*middle, now);
  return lands;
}

bool FoundControl::type(const std::string& text) const {
  if (!view_) return false;
  // The tap comes first, as a person's would, and when it lands elsewhere nothing is typed.
  if (!tap()) return false;
  if (auto* field = viewAs<ui::TextField>()) return ui::TestDriver::type(*field, text);
  if (auto* textView = viewAs<ui::TextView>()) return ui::TestDriver::type(*textView, text);
  if (auto* bar = viewAs<ui::SearchBar>()) return ui::TestDriver::type(*bar, text);
  ADD_FAILURE() << path_ << " takes no text";
  return false;
}

bool FoundControl::drag(Point distance) const {
  auto touched = touchPoint();
  if (!touched) return false;
  Point start = *touched;
  bool lands = landsHere(start);
  // Steps further apart than the translator's speed window: the content stops where the finger lifts.
  constexpr int kSteps = 4;
  // A drag of 100 down moves to 25, 50, 75 and 100 at 0.2, 0.4, 0.6 and 0.8 seconds, then lifts at
  // 1.0 without moving further. The times are only stamped on the touches; nothing waits.
  constexpr double kStepTime = 0.2;
  platform::display::TouchTranslator touches;
  double time = Clock::now();
  touches.press(start, time, 1);
  Point at = start;
  for (int i = 1; i <= kSteps; ++i) {
    at = {start.x + distance.x * i / kSteps, start.y + distance.y * i / kSteps};
    time += kStepTime;
    touches.move(at, time);
  }
  touches.release(at, time + kStepTime);
  return lands;
}

}  // namespace veltrin::testing
