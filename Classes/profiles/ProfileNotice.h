#pragma once
// The notice panel of one profile-area screen: a text shown over the screen's view (or over the screen
// pushed above it) and hidden again after a delay, one pending hide at a time. A show the panel dropped
// schedules no hide.
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class ProfileNotice {
 public:
  ~ProfileNotice();
  // Shows `text` over the screen's view, hidden after `seconds`.
  void show(platform::ui::ViewController& screen, const std::string& text, double seconds);
  // Shows `text` over what a person sees of the screen's navigation: the screen on top of it (a viewer the
  // screen pushed), else the screen itself; nothing when that lies in no window.
  void showOverVisible(platform::ui::ViewController& screen, const std::string& text, double seconds);
  // Takes this notice down now, over whichever view it went up; the pending hide is dropped. With none of
  // its own up, the panel over the screen's view goes.
  void hide(platform::ui::ViewController& screen);

  // What the screens share of the shell's look and settings.
  static void purgeImageCache();
  static bool allowsOrientation(int orientation);
  static void recordOrientation(int orientation);

 private:
  void showOver(platform::ui::ViewController& screen, platform::ui::View& host, const std::string& text,
                double seconds);

  std::shared_ptr<platform::foundation::Timer> timer_;
  // The view the notice went up over.
  std::weak_ptr<platform::ui::View> host_;
};

}  // namespace veltrin
