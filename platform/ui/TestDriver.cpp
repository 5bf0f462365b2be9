/*
 * Turns a test's gestures into the calls that a person's input would cause. Taps become a began
 * and an ended touch given to a view, while rows, segments, typing and drags go through the
 * controls' own entry points, so those controls apply their usual checks. The driver keeps no
 * state of its own: it acts on the views and on process-wide objects such as the application, the
 * clock and the first responder, which is why reset() is needed between cases.
 */
#include "platform/ui/TestDriver.h"

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// The UTF-8 characters of `text`, each as a string (what one key press types).
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> result;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: 0xC3 shifted right by five is 0x6, so that character takes
    // two bytes. A stray continuation byte counts as one, so the loop keeps advancing, and substr
    // cuts off a sequence the text ends in the middle of.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    result.push_back(text.substr(i, length));
    i += length;
  }
  return result;
}

View* deliverTap(View* target, Point inWindow, int tapCount) {
  if (!target) return nullptr;
  // The shared reference keeps the view alive through both phases, even if its began handler takes
  // it out of its parent.
  auto shared = target->sharedAs<View>();
  Event event;
  event.allTouches.push_back(Touch(shared, inWindow, tapCount, Touch::Phase::Began));
  target->touchesBegan(event.allTouches, event);
  event.allTouches.front().setPhase(Touch::Phase::Ended);
  target->touchesEnded(event.allTouches, event);
  return target;
}

}  // namespace

View* TestDriver::tapAt(Window& window, Point point, int tapCount) {
  // Only taps that go through a window are dropped here; tap() hands a view outside any window
  // straight to deliverTap.
  if (Application::shared().isIgnoringInteractionEvents()) return nullptr;
  return deliverTap(window.hitTest(window.convertPointFromWindow(point), nullptr), point, tapCount);
}

View* TestDriver::tap(View& view, int tapCount) {
  Rect b = view.bounds();
  Point inWindow = view.convertPointToWindow({b.midX(), b.midY()});
  if (Window* window = view.window()) return tapAt(*window, inWindow, tapCount);
  return deliverTap(&view, inWindow, tapCount);
}

bool TestDriver::tap(BarButtonItem& item) {
  if (auto custom = item.customView()) {
    if (auto* control = dynamic_cast<Control*>(custom.get())) {
      if (!control->isEnabled() || !item.isEnabled()) return false;
      // Counted before the tap, because an action may change the control's actions while it runs.
      // The result tells whether any were registered at that moment.
      std::size_t before = control->actionCount(Control::TouchUpInside);
      // The touch goes to the control itself without a hit test, so a view lying over it does not
      // take the tap.
      deliverTap(control, control->convertPointToWindow({control->bounds().midX(), control->bounds().midY()}), 1);
      return before > 0;
    }
  }
  return item.tap();
}

bool TestDriver::toggle(Switch& control) {
  if (!control.isEnabled()) return false;
  // Comparing the states also catches a tap that landed on another view covering the switch: the
  // value stays the same and the result is false.
  bool before = control.isOn();
  tap(control);
  return control.isOn() != before;
}

bool TestDriver::selectSegment(SegmentedControl& control, int index) { return control.tapSegment(index); }

bool TestDriver::selectRow(TableView& table, const IndexPath& indexPath) {
  table.scrollToRow(indexPath, TableView::ScrollPosition::None, false);
  return table.userSelectRow(indexPath);
}

bool TestDriver::swipeDelete(TableView& table, const IndexPath& indexPath) {
  table.scrollToRow(indexPath, TableView::ScrollPosition::None, false);
  return table.userSwipeToDelete(indexPath, true);
}

bool TestDriver::type(TextField& field, const std::string& text) {
  if (!field.becomeFirstResponder()) return false;
  bool all = true;
  // insertText stands before the && so that a refused character does not stop the rest: typing
  // "a1b" into a field that refuses digits leaves "ab" and returns false.
  for (const auto& c : characters(text)) all = field.insertText(c) && all;
  return all;
}

bool TestDriver::type(TextView& view, const std::string& text) {
  if (!view.becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& c : characters(text)) all = view.insertText(c) && all;
  return all;
}

bool TestDriver::type(SearchBar& bar, const std::string& text) {
  if (!bar.becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& c : characters(text)) all = bar.insertText(c) && all;
  return all;
}

bool TestDriver::clear(TextField& field) { return field.tapClearButton(); }

bool TestDriver::clear(TextView& view) {
  if (!view.becomeFirstResponder()) return false;
  // With everything selected, one backspace removes the whole text. The range is counted in UTF-16
  // units, not bytes.
  view.userSelectRange({0, foundation::text::utf16Length(view.text())});
  return view.text().empty() || view.deleteBackward();
}

bool TestDriver::pressReturn(TextField& field) { return field.pressReturn(); }

void TestDriver::drag(ScrollView& view, Point offset, bool decelerate, std::optional<Point> restingOffset) {
  // Read once before the drag, because the steps are fractions of the whole way: from 0 to 100
  // they stop at 25, 50, 75 and 100.
  Point start = view.contentOffset();
  view.beginDragging();
  constexpr int kSteps = 4;
  for (int i = 1; i <= kSteps; ++i)
    view.dragTo({start.x + (offset.x - start.x) * i / kSteps, start.y + (offset.y - start.y) * i / kSteps});
  view.endDragging(decelerate, restingOffset);
}

void TestDriver::memoryWarning() { Application::shared().receiveMemoryWarning(); }

void TestDriver::layoutAndDisplayWindows() {
  for (Window* window : Window::allWindows()) window->layoutAndDisplayTree();
}

void TestDriver::advance(double seconds) {
  // The clock moves first, so that layout and drawing see the state at the new time.
  foundation::Clock::advance(seconds);
  layoutAndDisplayWindows();
}

void TestDriver::reset() {
  // Giving up focus can call delegates and send events, so it comes before the resets, which then
  // also clear what those calls left in the application and the animation log.
  if (auto* first = Responder::firstResponder()) first->resignFirstResponder();
  Application::shared().reset();
  AnimationLog::clear();
  View::resetAnimationState();
  Device::current().reset();
}

}  // namespace platform::ui
