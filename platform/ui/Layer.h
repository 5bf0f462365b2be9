#pragma once
// The drawing layer behind a view (or a free-standing sublayer): corner radius, border, shadow, contents
// image, transform, sublayers, the implicit actions switched off by key, and the animations in flight.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GraphicsTypes.h"
#include "platform/ui/LayerAnimation.h"

namespace platform::ui {

class View;

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static constexpr const char* kGravityResize = "resize";
  static constexpr const char* kGravityResizeAspect = "resizeAspect";
  static constexpr const char* kGravityResizeAspectFill = "resizeAspectFill";
  static constexpr const char* kGravityCenter = "center";

  Layer() = default;
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // The view this layer backs; null for a free-standing layer.
  View* view() const { return view_; }

  // Free-standing layers keep their own frame; a view's layer reports the view's frame.
  Rect frame() const;
  void setFrame(const Rect& frame);

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width; }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(const Color& color) { borderColor_ = color; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color) { backgroundColor_ = color; }
  double opacity() const { return opacity_; }
  void setOpacity(double opacity) { opacity_ = opacity; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  Color shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& color) { shadowColor_ = color; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset) { shadowOffset_ = offset; }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity) { shadowOpacity_ = opacity; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius) { shadowRadius_ = radius; }

  // The image the layer shows, placed by the gravity.
  const Image& contents() const { return contents_; }
  void setContents(const Image& image) { contents_ = image; }
  const std::string& contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(std::string gravity) { contentsGravity_ = std::move(gravity); }

  // Rotation and scale about the layer's centre (a rotation about the z axis is the 2-D rotation).
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& transform) { transform_ = transform; }

  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(const std::shared_ptr<Layer>& layer);
  void removeFromSuperlayer();
  Layer* superlayer() const { return superlayer_; }

  // Keys whose implicit animation is switched off (mapped to the null action).
  void setNullActions(const std::vector<std::string>& keys);
  bool hasNullAction(const std::string& key) const { return nullActions_.count(key) > 0; }

  // Adds an animation under `key` (replacing one under the same key), records it, and removes it when
  // its duration has passed on the main run loop.
  void addAnimation(LayerAnimation animation, const std::string& key);
  const LayerAnimation* animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  void removeAnimation(const std::string& key);
  void removeAllAnimations();

 private:
  friend class View;
  struct Running {
    LayerAnimation animation;
    foundation::RunLoop::TaskId task = 0;
  };
  void finishAnimation(const std::string& key);

  View* view_ = nullptr;
  Layer* superlayer_ = nullptr;
  Rect frame_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  bool masksToBounds_ = false;
  Color backgroundColor_ = Color::clear();
  double opacity_ = 1;
  bool hidden_ = false;
  Color shadowColor_ = Color::black();
  Size shadowOffset_{0, -3};
  double shadowOpacity_ = 0;
  double shadowRadius_ = 3;
  Image contents_;
  std::string contentsGravity_ = kGravityResize;
  AffineTransform transform_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::set<std::string> nullActions_;
  std::map<std::string, Running> animations_;
};

}  // namespace platform::ui
