#pragma once
// A popover: a content screen shown in a floating panel that points at a rectangle of a view or at a
// bar item. A tap outside it closes it (when the delegate agrees) and the delegate hears of that; a
// dismissal from code tells the delegate nothing. The content screen appears and disappears with it.
// The owner keeps the popover (std::make_shared); one that goes away while visible closes first.
#include <memory>
#include <vector>

#include "platform/ui/GraphicsTypes.h"
#include "platform/ui/PopoverDelegate.h"

namespace platform::ui {

class BarButtonItem;
class View;
class ViewController;

class Popover : public std::enable_shared_from_this<Popover> {
 public:
  enum ArrowDirection : int { ArrowUp = 1, ArrowDown = 2, ArrowLeft = 4, ArrowRight = 8, ArrowAny = 15,
                              ArrowUnknown = -1 };
  enum class Anchor { None, Rect, BarButtonItem };

  explicit Popover(std::shared_ptr<ViewController> contentViewController);
  ~Popover();
  Popover(const Popover&) = delete;
  Popover& operator=(const Popover&) = delete;

  const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
  void setContentViewController(std::shared_ptr<ViewController> controller, bool animated = false);
  Size popoverContentSize() const { return contentSize_; }
  void setPopoverContentSize(Size size, bool animated = false);
  // Whether the last change of the content size was animated.
  bool lastContentSizeChangeAnimated() const { return lastSizeAnimated_; }
  PopoverDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<PopoverDelegate> delegate) { delegate_ = std::move(delegate); }
  // Views that still take taps while the popover shows (a tap in them does not close it).
  const std::vector<std::weak_ptr<View>>& passthroughViews() const { return passthrough_; }
  void setPassthroughViews(std::vector<std::weak_ptr<View>> views) { passthrough_ = std::move(views); }

  void presentPopoverFromRect(const Rect& rect, View* inView, int arrowDirections, bool animated);
  void presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, int arrowDirections,
                                       bool animated);
  bool isPopoverVisible() const { return visible_; }
  // Closes it; the delegate is not told.
  void dismissPopoverAnimated(bool animated);

  // Where it was last presented from, the directions allowed and the one the arrow took.
  Anchor anchor() const { return anchor_; }
  Rect anchorRect() const { return anchorRect_; }
  View* anchorView() const;
  // What it points at now, in window coordinates (a bar item where its bar shows it).
  Rect anchorInWindow() const;
  BarButtonItem* anchorItem() const;
  int permittedArrowDirections() const { return permittedArrows_; }
  int popoverArrowDirection() const { return visible_ ? arrowDirection_ : ArrowUnknown; }
  bool lastPresentationAnimated() const { return lastPresentAnimated_; }
  // The panel that holds the content's view on screen.
  const std::shared_ptr<View>& containerView() const { return container_; }
  // The view that was being edited when the popover opened: the popover takes the keys from it, even
  // where it lies in a passthrough view (one clicked there later takes them back).
  std::shared_ptr<View> editedWhenPresented() const { return editedWhenPresented_.lock(); }

  // A person's tap outside the popover: it closes when the delegate agrees, and the delegate hears of
  // it. Returns whether it closed.
  bool tapOutside();

  // The popovers on screen now, oldest first.
  static std::vector<std::shared_ptr<Popover>> visiblePopovers();
  // Closes every visible popover, or only those whose delegate is `ofDelegate` when one is given. With
  // `notifyDelegates` each delegate then hears of it as of a person's dismissal (a screen opening over
  // the popover stands in for that person's tap outside), so what it held back for the popover returns.
  static void dismissAllVisible(bool notifyDelegates, const PopoverDelegate* ofDelegate = nullptr);
  // Places the visible popovers again beside their anchors (after the interface turned).
  static void reposition();

 private:
  void present(Anchor anchor, const Rect& rect, View* view, int arrows, bool animated);
  void close(bool animated);
  void layoutContainer();

  std::shared_ptr<ViewController> content_;
  Size contentSize_;
  bool lastSizeAnimated_ = false;
  std::weak_ptr<PopoverDelegate> delegate_;
  std::vector<std::weak_ptr<View>> passthrough_;
  bool visible_ = false;
  Anchor anchor_ = Anchor::None;
  Rect anchorRect_;
  std::weak_ptr<View> anchorView_;
  std::weak_ptr<BarButtonItem> anchorItem_;
  int permittedArrows_ = ArrowAny;
  int arrowDirection_ = ArrowUnknown;
  bool lastPresentAnimated_ = false;
  std::shared_ptr<View> container_;
  std::weak_ptr<View> editedWhenPresented_;
};

}  // namespace platform::ui
