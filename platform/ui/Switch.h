#pragma once
// An on/off switch; a person's tap flips it and sends the value-changed event, setOn() from code does not.
#include "platform/ui/Control.h"

namespace platform::ui {

class Switch : public Control {
 public:
  Switch();
  explicit Switch(const Rect& frame);

  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  const Color& onTintColor() const { return onTintColor_; }
  void setOnTintColor(const Color& color) { onTintColor_ = color; }

 protected:
  void didTap() override;

 private:
  bool on_ = false;
  Color onTintColor_ = Color(0, 0.5, 0.92);
};

}  // namespace platform::ui
