#pragma once
// A screen: it owns a view that it creates on first use (loadView, or the interface file named at
// construction), may drop again under memory pressure while it is off screen (viewDidUnload) and loads
// again on the next use; it hears when it appears and disappears, each time, and is asked about and
// told of rotations. It presents other screens modally (full screen, page sheet, form sheet); a
// dismissal closes the whole stack of presented screens above the one it is sent to, or (dismissAlone)
// one presented screen out of the middle of the stack.
//
// Controllers are owned by std::shared_ptr (make them with std::make_shared): containers hold their
// children, a presenter holds what it presents, and the window holds its root controller.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GraphicsTypes.h"
#include "platform/ui/Responder.h"

namespace platform::ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;
class Window;

class ViewController : public Responder {
 public:
  enum ModalPresentationStyle : int { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3 };
  enum ModalTransitionStyle : int { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

  // Sizes of the modal sheets on the tablet.
  static constexpr double kFormSheetWidth = 540;
  static constexpr double kFormSheetHeight = 620;

  ViewController();
  // The view comes from the interface file `interfaceFileName` when one of that name is registered.
  explicit ViewController(std::string interfaceFileName);
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // --- The view
  const std::string& nibName() const { return nibName_; }
  // Loads the view first when needed.
  std::shared_ptr<View> view();
  void setView(std::shared_ptr<View> view);
  bool isViewLoaded() const { return view_ != nullptr; }
  // Makes the view: the interface file when there is one, else a plain view of the application frame.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewDidUnload() {}

  // --- Appearance, sent every time the view comes on or goes off screen.
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  Appearance appearance() const { return appearance_; }
  bool isVisible() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }

  // Memory pressure: the base drops the view when it is loaded and not in a superview, after which
  // viewDidUnload runs. Every controller hears the application's memory warnings.
  virtual void didReceiveMemoryWarning();

  // --- Rotation. The default turns to upright portrait only.
  virtual bool shouldAutorotateToInterfaceOrientation(int orientation);
  virtual void willRotateToInterfaceOrientation(int /*orientation*/, double /*duration*/) {}
  virtual void willAnimateRotationToInterfaceOrientation(int /*orientation*/, double /*duration*/) {}
  virtual void didRotateFromInterfaceOrientation(int /*fromOrientation*/) {}
  // The interface stays in `orientation`, but what decides how a screen lays itself out for it changed (a
  // setting): the screen lays itself out again, with nothing turning and none of the turn callbacks.
  virtual void layOutAgainForInterfaceOrientation(int /*orientation*/) {}
  // The orientation the interface shows (1-4).
  int interfaceOrientation() const;

  // --- Items shown by the containers
  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& title);
  std::shared_ptr<NavigationItem> navigationItem();
  std::shared_ptr<TabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item);
  const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
  Size contentSizeForViewInPopover() const { return contentSizeForViewInPopover_; }
  void setContentSizeForViewInPopover(Size size) { contentSizeForViewInPopover_ = size; }
  // The item that closes this screen keeping nothing (its Close or Cancel); Esc presses it while a
  // presented sheet shows it. A screen whose bar also holds a Done that saves declares which one cancels.
  std::shared_ptr<BarButtonItem> cancelItem() const { return cancelItem_.lock(); }
  void setCancelItem(const std::shared_ptr<BarButtonItem>& item) { cancelItem_ = item; }
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);

  // --- Modal presentation
  int modalPresentationStyle() const { return modalPresentationStyle_; }
  void setModalPresentationStyle(int style) { modalPresentationStyle_ = style; }
  int modalTransitionStyle() const { return modalTransitionStyle_; }
  void setModalTransitionStyle(int style) { modalTransitionStyle_ = style; }
  // Presents `controller` above this one (above the top of this one's stack when it already presents).
  void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // Closes what this controller presents and everything above it; sent to a presented controller (or
  // to a controller inside one, pushed or not), closes that presented controller and everything above.
  void dismissModalViewControllerAnimated(bool animated);
  // Closes the presented controller this one is (or is inside) and nothing above it: what it presents
  // stays on screen and is presented from its presenter from then on (a composer whose post landed under
  // another one). With nothing above, the same as dismissModalViewControllerAnimated.
  void dismissAloneAnimated(bool animated);
  std::shared_ptr<ViewController> modalViewController() const { return presented_; }
  // Whoever presented this controller, or null.
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  // Whether `view` is the view of a controller presented as a page or form sheet: the screen under such a
  // sheet lies dimmed and takes no touch.
  static bool isSheetView(const View& view);

  // --- Links. The parent is the container (navigation or tab bar controller) or, for a presented
  // controller, its presenter.
  ViewController* parentViewController() const;
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;
  // The controllers this one contains (a navigation stack, the tabs).
  virtual std::vector<std::shared_ptr<ViewController>> childViewControllers() const { return {}; }

  Responder* nextResponder() const override;

  // --- Windows. The root controller's view fills the window less the status bar and turns with the
  // device when the topmost presented controller allows.
  static void setRootViewController(Window& window, const std::shared_ptr<ViewController>& controller);
  static std::shared_ptr<ViewController> rootViewController(const Window& window);
  // A window that goes away lets go of its root controller (and the screens under it) at once.
  static void windowWillGoAway(const Window& window);
  // The frame of a root view in a window for the interface orientation.
  static Rect interfaceFrame(int orientation);
  // Every controller that exists now, oldest first (memory warnings, the test driver).
  static std::vector<std::shared_ptr<ViewController>> allControllers();
  // Turns each window's screens to the device's orientation where they now allow it (after a setting that
  // decides what they allow changed); where the interface stays, its screens are laid out again for the
  // orientation they show, with no turn callbacks (layOutAgainForInterfaceOrientation).
  static void attemptRotationToDeviceOrientation();

  // --- For containers and the window: appearance transitions of a child and the containment link.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition(bool animated);
  void setParentViewController(ViewController* parent) { parent_ = parent; }
  // The controllers that appear and disappear with this one (a container's visible child).
  virtual std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const { return {}; }
  // The controllers below which this one's presented stack starts: the one without a parent.
  ViewController* containerRoot();
  // Asks and tells the visible part of this tree about a rotation; returns false when it refused.
  bool handleRotation(int orientation, double duration);

 protected:
  // Containers lay their children's views out again after the view's size or the bars changed.
  virtual void layoutContainedViews() {}
  // The controllers a container may take as children: no nulls, no repeats, not itself, none that
  // belongs to another container.
  std::vector<std::shared_ptr<ViewController>> acceptableChildren(
      const std::vector<std::shared_ptr<ViewController>>& controllers) const;
  // After this controller and its visible children have finished appearing (or disappearing).
  virtual void appearanceTransitionDidEnd(bool /*appeared*/, bool /*animated*/) {}

 private:
  struct PresentationChain;
  void loadViewIfNeeded();
  void unloadView();
  std::shared_ptr<ViewController> self();
  ViewController* topPresented();
  ViewController* findPresenterInTree();
  void dismissPresented(bool animated);
  void collectVisible(std::vector<std::shared_ptr<ViewController>>& out);
  // The controllers of this tree that show now, with those presented over them.
  std::vector<std::shared_ptr<ViewController>> visibleControllers();
  // Tells the visible part of this tree it shows `orientation` now, coming from `from`, and lays it out.
  void turnVisible(int orientation, int from, double duration);
  static void placePresentedView(ViewController& controller, Window* window);

  std::string nibName_;
  std::shared_ptr<View> view_;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::weak_ptr<BarButtonItem> cancelItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
  bool hidesBottomBarWhenPushed_ = false;
  bool editing_ = false;
  Size contentSizeForViewInPopover_{320, 1100};
  int modalPresentationStyle_ = FullScreen;
  int modalTransitionStyle_ = CoverVertical;
  Appearance appearance_ = Appearance::Disappeared;
  ViewController* parent_ = nullptr;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  // The views a full-screen presentation took out of the window, with where they were.
  struct CoveredView {
    std::shared_ptr<View> view;
    Window* window = nullptr;
    std::weak_ptr<ViewController> controller;
  };
  std::vector<CoveredView> covered_;
  foundation::NotificationCenter::Token memoryWarningToken_ = 0;
};

}  // namespace platform::ui
