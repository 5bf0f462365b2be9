#pragma once
// Drives the view model as a person would, for screen tests: taps, row selection and swipe deletion,
// typing, drags of scroll views, memory warnings, and the virtual clock. Controller gestures (tabs,
// rotation, sheets, alerts, popovers, web links) live beside these in the controllers' driver.
#include <optional>
#include <string>

#include "platform/ui/GraphicsTypes.h"
#include "platform/ui/IndexPath.h"

namespace platform::ui {

class BarButtonItem;
class ScrollView;
class SearchBar;
class SegmentedControl;
class Switch;
class TableView;
class TextField;
class TextView;
class View;
class Window;

class TestDriver {
 public:
  // A tap in the middle of `view`: in a window the touch goes to whatever view is hit there (as a finger
  // would), otherwise to the view itself. Returns the view the touch went to (null: nothing took it).
  static View* tap(View& view, int tapCount = 1);
  // A tap at a point of the window.
  static View* tapAt(Window& window, Point point, int tapCount = 1);
  // A tap on a bar item (its custom view when it has one). Returns whether an action ran.
  static bool tap(BarButtonItem& item);
  static bool toggle(Switch& control);
  static bool selectSegment(SegmentedControl& control, int index);

  // Brings the row on screen and taps it.
  static bool selectRow(TableView& table, const IndexPath& indexPath);
  // Swipes the row and taps its delete button.
  static bool swipeDelete(TableView& table, const IndexPath& indexPath);

  // Focuses the input and types `text` one character at a time. Returns whether every character went in.
  static bool type(TextField& field, const std::string& text);
  static bool type(TextView& view, const std::string& text);
  static bool type(SearchBar& bar, const std::string& text);
  static bool clear(TextField& field);
  static bool clear(TextView& view);
  static bool pressReturn(TextField& field);

  // Drags the content to `offset` in a few steps and lets go; with `decelerate` the content glides on to
  // `restingOffset` (or stays), and the glide ends after the scroll view's deceleration time (advance()).
  static void drag(ScrollView& view, Point offset, bool decelerate = false,
                   std::optional<Point> restingOffset = std::nullopt);

  static void memoryWarning();
  // Moves the virtual clock, then lays out and draws every window.
  static void advance(double seconds);
  static void layoutAndDisplayWindows();

  // Forgets the application's state, animations, orientation and first responder (between cases).
  static void reset();
};

}  // namespace platform::ui
