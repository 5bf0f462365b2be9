#pragma once
// A gallery of every platform/ui view class in the system's two themes (1 Light, anything else Dark),
// for looking at the renderer and for its golden-image tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {
class Window;
}

namespace veltrin::gallery {

using platform::ui::View;

class Gallery {
 public:
  static bool isLightTheme(int theme) { return theme == 1; }
  // One page with every view class, sized for the screen below the status bar.
  static std::shared_ptr<View> page(int theme, bool portrait);

  // A named view in one state, drawn alone for a golden image.
  struct Case {
    std::string name;
    std::function<std::shared_ptr<View>(int theme)> make;
  };
  static std::vector<Case> stateCases();

  // Cases that need a window: an alert with 1-3 buttons, popovers with each arrow, a form sheet. Each
  // builds its screen in `window` (a key window of the screen's size) and returns what to dismiss after.
  struct WindowCase {
    std::string name;
    std::function<std::function<void()>(platform::ui::Window& window, int theme)> show;
  };
  static std::vector<WindowCase> windowCases();

  // An avatar-like picture of `size` points in a colour made from `seed`.
  static platform::graphics::Image avatar(int size, int seed);
};

}  // namespace veltrin::gallery
