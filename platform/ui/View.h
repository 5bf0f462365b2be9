#pragma once
// A rectangle of the screen in a tree of views. Views are headless and retained: each keeps what a
// person would see (geometry, colours, visibility, transform, its layer) so tests and the renderer can
// read it, and behaves like the toolkit where screens rely on it: autoresizing on a superview's size
// change, tag lookup, hit testing and the touch chain, drawing into a recording context, and animations
// that apply their end state at once and report completion after their duration on the run loop.
//
// Views are owned by std::shared_ptr: a superview holds its subviews; a subview knows its superview by
// a plain pointer that the superview clears when it lets go. Build them with std::make_shared.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/GraphicsTypes.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace platform::ui {

class Window;

class View : public Responder {
 public:
  // Autoresizing flags (the platform's values).
  enum Autoresizing : int {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1,
    FlexibleWidth = 2,
    FlexibleRightMargin = 4,
    FlexibleTopMargin = 8,
    FlexibleHeight = 16,
    FlexibleBottomMargin = 32,
  };

  enum class ContentMode : int {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
  };

  enum class AnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
  enum class AnimationTransition : int { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

  View();
  explicit View(const Rect& frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // --- Geometry. The frame is in the superview's coordinates; bounds are the view's own; the transform
  // turns and scales about the centre.
  Rect frame() const;
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center) { center_ = center; }
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& transform) { transform_ = transform; }

  Point convertPointToView(Point point, const View* view) const;    // null view: window coordinates
  Point convertPointFromView(Point point, const View* view) const;  // null view: window coordinates
  Rect convertRectToView(const Rect& rect, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;
  Point convertPointToWindow(Point point) const;
  Point convertPointFromWindow(Point point) const;

  // --- Hierarchy
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviews(std::size_t index1, std::size_t index2);
  bool isDescendantOfView(const View* view) const;  // true for the view itself
  // The window the view is in, if any.
  Window* window() const;
  // This view or the first descendant (depth first, in subview order) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);
  template <typename T>
  std::shared_ptr<T> viewWithTagAs(int tag) {
    return std::dynamic_pointer_cast<T>(viewWithTag(tag));
  }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // What the view says it is to someone who cannot see it ("Reply"); tests find controls by it too.
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

  // --- Appearance
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  // A plain colour or a pattern image (Color::fromPatternImage); clear by default.
  const Color& backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(const Color& color);
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
  int autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(int mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
  Layer& layer() const { return *layer_; }
  const std::shared_ptr<Layer>& layerPtr() const { return layer_; }

  // --- Layout. A change of the bounds' size resizes the subviews by their masks at once and asks for a
  // layout; layoutIfNeeded() runs layoutSubviews() down the tree.
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  // Moves and resizes this view as its mask says for a superview that went from `oldSize` to its size now.
  void resizeWithOldSuperviewSize(Size oldSize);

  // --- Drawing. setNeedsDisplay() marks the view; displayIfNeeded() runs drawRect() into a new recording
  // context of the bounds' size, kept as lastDrawing().
  void setNeedsDisplay() { needsDisplay_ = true; }
  void setNeedsDisplayInRect(const Rect&) { needsDisplay_ = true; }
  bool needsDisplay() const { return needsDisplay_; }
  virtual void drawRect(const Rect& rect);
  void displayIfNeeded();
  // displayIfNeeded() and layoutIfNeeded() over the whole tree.
  void layoutAndDisplayTree();
  std::shared_ptr<graphics::GraphicsContext> lastDrawing() const { return lastDrawing_; }
  int drawCount() const { return drawCount_; }

  // --- Events
  virtual View* hitTest(Point point, const Event* event);
  virtual bool pointInside(Point point, const Event* event) const;
  // The controller whose view this is comes next in the responder chain, then the superview.
  Responder* nextResponder() const override;
  void setViewController(std::weak_ptr<Responder> controller) { viewController_ = std::move(controller); }
  Responder* viewController() const { return viewController_.lock().get(); }

  // --- Animations (class level, as the toolkit has them). Changes between beginAnimations and
  // commitAnimations take effect at once; the did-stop handler runs after delay + duration on the main
  // run loop; each commit is recorded in the AnimationLog. Nested begins join the outermost.
  using AnimationDidStop = std::function<void(const std::string& name, bool finished)>;
  static void beginAnimations(const std::string& name = {});
  static void setAnimationDuration(double seconds);
  static void setAnimationDelay(double seconds);
  static void setAnimationCurve(AnimationCurve curve);
  static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
  static void setAnimationTransition(AnimationTransition transition, View* view, bool cache);
  static void setAnimationDidStop(AnimationDidStop didStop);
  static void commitAnimations();
  static bool isInsideAnimationBlock();
  // The block form: `changes` runs now, `completion` after delay + duration.
  static void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {});
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {});
  static bool areAnimationsEnabled();
  static void setAnimationsEnabled(bool enabled);
  // Forgets an open animation block and enables animations (tests, between cases).
  static void resetAnimationState();

 protected:
  virtual void didAddSubview(View&) {}
  virtual void willRemoveSubview(View&) {}
  virtual void willMoveToSuperview(View*) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window*) {}
  virtual void didMoveToWindow() {}

 private:
  void detachFromSuperview();
  void notifyWindowChange(Window* newWindow, bool after);
  void sizeChanged(Size oldSize);
  Point toSuperview(Point point) const;
  Point fromSuperview(Point point) const;

  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<Responder> viewController_;
  Point center_;
  Rect bounds_;
  AffineTransform transform_;
  int tag_ = 0;
  std::string accessibilityLabel_;
  bool hidden_ = false;
  double alpha_ = 1;
  bool opaque_ = true;
  Color backgroundColor_ = Color::clear();
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  int autoresizingMask_ = 0;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  int drawCount_ = 0;
  std::shared_ptr<Layer> layer_;
  std::shared_ptr<graphics::GraphicsContext> lastDrawing_;
};

}  // namespace platform::ui
