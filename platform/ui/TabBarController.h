#pragma once
// Screens side by side behind a tab bar; one is selected and on screen. A selection made in code tells
// the delegate nothing; a person's tap asks should-select and tells did-select, also when the tab tapped
// is already selected (a re-tap of a navigation controller's tab also takes it back to its root).
// A tab bar put up while no window is on show yet (at launch) loads and shows its selected screen when the
// window first lays it out, once the launch has finished (at the latest when the launch's turn of the run
// loop ends), not when its own view loads: the screen finds what the launch loaded for it.
#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TabBarControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class TabBar;

class TabBarController : public ViewController {
 public:
  TabBarController();
  ~TabBarController() override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  // −1 when there are no tabs.
  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

  const std::shared_ptr<TabBar>& tabBar();
  TabBarControllerDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // A person's tap on the tab at `index`; false when there is no such tab or the delegate refused.
  bool userSelectTab(int index);

  // The tab bar takes the screens' items again (one was replaced).
  void refreshTabBar();

  void loadView() override;
  // The interface turns when the selected tab's screen agrees.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  std::vector<std::shared_ptr<ViewController>> childViewControllers() const override { return controllers_; }
  std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const override;

 protected:
  void layoutContainedViews() override;

 private:
  void select(int index, bool animated);
  void installTapHandler();
  // Whether the selected screen waits for the window's first layout (see above); starts the wait.
  bool selectedWaitsForWindow();
  void showWaitingSelected();

  std::vector<std::shared_ptr<ViewController>> controllers_;
  int selectedIndex_ = -1;
  std::shared_ptr<TabBar> tabBar_;
  bool tapHandlerInstalled_ = false;
  bool waitsForWindow_ = false;
  bool waitedForWindow_ = false;
  foundation::NotificationCenter::Token launchToken_ = 0;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace platform::ui
