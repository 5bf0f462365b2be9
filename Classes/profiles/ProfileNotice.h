#pragma once
// The notice panel of one profile-area screen: a text shown over the screen's view and hidden again after
// a delay, one pending hide at a time. A show the panel dropped schedules no hide.
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class ProfileNotice {
 public:
  ~ProfileNotice();
  // Shows `text` over the screen's view, hidden after `seconds`.
  void show(platform::ui::ViewController& screen, const std::string& text, double seconds);
  // Takes the panel over the screen's view down now; the pending hide is dropped.
  void hide(platform::ui::ViewController& screen);

  // What the screens share of the shell's look and settings.
  static void purgeImageCache();
  static bool allowsOrientation(int orientation);
  static void recordOrientation(int orientation);

 private:
  std::shared_ptr<platform::foundation::Timer> timer_;
};

}  // namespace veltrin
