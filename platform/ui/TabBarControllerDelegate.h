#pragma once
// What a tab bar controller asks and tells its delegate about a person's tap on a tab (re-taps of the
// selected tab included); selections made in code are not told. Every method is optional.
namespace platform::ui {

class TabBarController;
class ViewController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

}  // namespace platform::ui
