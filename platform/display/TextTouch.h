#pragma once
// A press in text a person can edit (a text view, a field, a search bar's field), as the desktop's text
// inputs take one: the press gives the input the keys and puts the caret where it landed, a drag selects
// from there to the pointer, and a press with Shift on the input being edited extends its selection to
// the press. Such a press is the text's alone: it neither scrolls a view nor reaches other views. A
// field's clear button and a search bar's buttons are left to their own taps.
#include <memory>

#include "platform/graphics/Point.h"

namespace platform::ui {
class View;
}  // namespace platform::ui

namespace platform::display {

class TextTouch {
 public:
  // A press at `point` (window coordinates) that hit `hit`: whether it landed in editable text and is
  // now this touch's.
  bool press(ui::View* hit, graphics::Point point, bool extend = false);
  // The pointer moved with the press held: the selection runs from the press to it.
  void move(graphics::Point point);
  void end();
  bool isTracking() const { return view_ != nullptr; }

 private:
  std::shared_ptr<ui::View> view_;
  std::size_t anchor_ = 0;
};

}  // namespace platform::display
