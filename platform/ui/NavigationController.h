#pragma once
// A stack of screens under a navigation bar, with a toolbar that shows the top screen's items (hidden by
// default). Pushing and popping make the screens appear and disappear in the platform's order: the old
// top will-disappear, the new top will-appear, then did-disappear and did-appear; the delegate hears
// will-show before and did-show after.
#include <memory>
#include <vector>

#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class NavigationBar;
class Toolbar;

class NavigationController : public ViewController {
 public:
  // How long a bar takes to show or hide when animated.
  static constexpr double kBarHideShowDuration = 0.2;

  NavigationController();
  explicit NavigationController(std::shared_ptr<ViewController> rootViewController);
  ~NavigationController() override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;

  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // Null when only the root is left.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  // The screens taken off, bottom first.
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                   bool animated);

  const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);

  NavigationControllerDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The toolbar takes the top screen's items again (they changed).
  void refreshToolbar(bool animated);

  void loadView() override;
  void viewWillAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  std::vector<std::shared_ptr<ViewController>> childViewControllers() const override { return stack_; }
  std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const override;

 protected:
  void layoutContainedViews() override;
  void appearanceTransitionDidEnd(bool appeared, bool animated) override;

 private:
  void adopt(const std::shared_ptr<ViewController>& controller);
  void release(const std::shared_ptr<ViewController>& controller);
  // Shows the stack's top in place of `oldTop` with the appearance events when on screen.
  void transition(const std::shared_ptr<ViewController>& oldTop, bool animated);
  void syncBarItems(bool animated);
  void setBarHidden(bool& flag, bool hidden, bool animated);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> navigationBar_;
  std::shared_ptr<Toolbar> toolbar_;
  bool navigationBarHidden_ = false;
  bool toolbarHidden_ = true;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace platform::ui
