// The child that zooms a photo in the image viewer with the mouse on a real window: a photo link opened as a
// link tap opens it, then a double click zooms in, a secondary click zooms out, and the wheel with Ctrl zooms
// in and out, each read from the image as the window places it; Esc closes the viewer at the end.
#include <algorithm>
#include <cstdio>

#include "Classes/services/MiddleImagePreviewer.h"
#include "Classes/services/TapDetectingImageView.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/PhotoHosts.h"
#include "WindowScript.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

class ViewerByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    hands_.onMain([&] {
      child_.delegate().showURL(std::string(PhotoHosts::prefix(PhotoHosts::TwitPic)) + "/abc", 0);
    });
    if (!hands_.waitFor([&] { return imageView() != nullptr; }, 60)) return fail("the viewer showed no photo");
    const double first = drawnScale();
    child_.report("opened at " + format(first));
    Point at;
    if (!imageInWindow(&at)) return fail("the photo is not in the window");

    struct Step {
      const char* name;
      std::vector<std::string> input;
      bool in;
    };
    const std::string x = std::to_string(static_cast<int>(at.x)), y = std::to_string(static_cast<int>(at.y));
    const std::vector<Step> steps = {
        {"double click", {"click", "--repeat", "2", "--delay", "60", "1"}, true},
        {"secondary click", {"click", "3"}, false},
        {"ctrl wheel up", {"keydown", "ctrl", "click", "4", "keyup", "ctrl"}, true},
        {"ctrl wheel down", {"keydown", "ctrl", "click", "5", "keyup", "ctrl"}, false},
    };
    for (const auto& step : steps) {
      const double before = drawnScale();
      std::vector<std::string> arguments = {"mousemove", "--window", windowId(), x, y};
      arguments.insert(arguments.end(), step.input.begin(), step.input.end());
      xdotool(arguments);
      double after = before;
      const bool changed = hands_.waitFor([&] {
        after = scaleNow();
        return step.in ? after > before + 0.01 : after < before - 0.01;
      }, 20);
      child_.report(std::string(step.name) + " " + (changed ? (step.in ? "zoomed in" : "zoomed out") : "left it at " + format(after)));
    }
    // Esc closes the viewer as its Close does.
    hands_.keys({"Escape"});
    const bool closed = hands_.waitFor([&] { return !child_.delegate().tabBarController()->modalViewController(); }, 30);
    child_.report(std::string("escape ") + (closed ? "closed the viewer" : "left the viewer open"));
    return 0;
  }

 private:
  static std::string format(double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", scale);
    return text;
  }
  static std::string windowId() {
    const std::string found = xdotool({"search", "--onlyvisible", "--name", "^Veltrin HD$"}, 10);
    return found.substr(0, found.find('\n'));
  }

  // The viewer's photo, once it has come (main thread).
  std::shared_ptr<TapDetectingImageView> imageView() {
    auto sheet = std::dynamic_pointer_cast<platform::ui::NavigationController>(
        child_.delegate().tabBarController()->modalViewController());
    auto viewer = sheet ? std::dynamic_pointer_cast<MiddleImagePreviewer>(sheet->topViewController()) : nullptr;
    if (!viewer || !viewer->hasLoaded() || !viewer->imageScrollView || !viewer->imageScrollView->window()) return nullptr;
    return std::dynamic_pointer_cast<TapDetectingImageView>(viewer->imageScrollView->viewWithTag(PhotoPreviewController::kImageViewTag));
  }
  // How large the window draws the photo against its own size (main thread).
  double scaleNow() {
    auto view = imageView();
    if (!view || view->bounds().width() <= 0) return 0;
    return view->convertRectToView(view->bounds(), nullptr).width() / view->bounds().width();
  }
  double drawnScale() {
    double scale = 0;
    hands_.onMain([&] { scale = scaleNow(); });
    return scale;
  }
  bool imageInWindow(Point* at) {
    Point centre{-1, -1};
    hands_.onMain([&] {
      auto view = imageView();
      if (!view) return;
      const Rect shown = view->convertRectToView(view->bounds(), nullptr);
      const Rect clip = view->superview()->convertRectToView(view->superview()->bounds(), nullptr);
      // The middle of the part of the photo its scroll view shows.
      const double left = std::max(shown.minX(), clip.minX()), right = std::min(shown.maxX(), clip.maxX());
      const double top = std::max(shown.minY(), clip.minY()), bottom = std::min(shown.maxY(), clip.maxY());
      if (right > left && bottom > top) centre = {(left + right) / 2, (top + bottom) / 2};
    });
    return centre.x >= 0 && hands_.windowPoint(centre, at);
  }
};

[[maybe_unused]] const bool viewerZoomScenariosRegistered = WindowScript::add<ViewerByHand>("viewer-zoom");

}  // namespace
}  // namespace veltrin::endtoend
