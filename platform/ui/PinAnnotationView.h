#pragma once
// The standard pin: red, green or purple, optionally dropping in when added.
#include "platform/ui/AnnotationView.h"

namespace platform::ui {

class PinAnnotationView : public AnnotationView {
 public:
  enum PinColor : int { Red = 0, Green = 1, Purple = 2 };
  static constexpr double kWidth = 32;
  static constexpr double kHeight = 39;

  PinAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);

  int pinColor() const { return pinColor_; }
  void setPinColor(int color) { pinColor_ = color; }
  bool animatesDrop() const { return animatesDrop_; }
  void setAnimatesDrop(bool animates) { animatesDrop_ = animates; }

 private:
  int pinColor_ = Red;
  bool animatesDrop_ = false;
};

}  // namespace platform::ui
