#pragma once
// What the shell's own screens and forms share: they turn to upright portrait only while rotation is off,
// record the orientation for the rest of the program, and let go of avatars nothing shows under memory
// pressure.
#include "platform/ui/ViewController.h"

namespace veltrin {

class ShellScreen : public platform::ui::ViewController {
 public:
  using ViewController::ViewController;

  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didReceiveMemoryWarning() override;
};

}  // namespace veltrin
