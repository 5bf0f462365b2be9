#include "platform/ui/Switch.h"

namespace platform::ui {

Switch::Switch() : Switch(Rect()) {}

// The switch has its own fixed size whatever frame it is given.
Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, Size{94, 27})) {}

void Switch::setOn(bool on, bool) {
  on_ = on;
  setNeedsDisplay();
}

void Switch::didTap() {
  on_ = !on_;
  setNeedsDisplay();
  sendActionsForControlEvents(ValueChanged);
}

}  // namespace platform::ui
