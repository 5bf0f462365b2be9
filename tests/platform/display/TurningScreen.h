#pragma once
#include <string>

#include "platform/ui/ViewController.h"

namespace veltrin::testing {

// A screen that turns every way, as the program's own do under the rotation setting "On".
class TurningScreen : public platform::ui::ViewController {
 public:
  TurningScreen() : ViewController(std::string()) {}
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
};

}  // namespace veltrin::testing
