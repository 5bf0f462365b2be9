#pragma once
// What a navigation controller tells its delegate when a screen comes on top. Every method is optional.
namespace platform::ui {

class NavigationController;
class ViewController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
  virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

}  // namespace platform::ui
