#pragma once
// An image view: shows its image (or its highlighted image while highlighted) by its content mode.
// Touches are off by default.
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  // Sized to the image.
  explicit ImageView(const Image& image);

  const Image& image() const { return image_; }
  void setImage(const Image& image);
  const Image& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(const Image& image) { highlightedImage_ = image; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  // What shows now.
  const Image& currentImage() const { return highlighted_ && !highlightedImage_.isNull() ? highlightedImage_ : image_; }

  const std::vector<Image>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<Image> images) { animationImages_ = std::move(images); }
  void startAnimating() { animating_ = !animationImages_.empty(); }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

  void drawRect(const Rect& rect) override;
  Size sizeThatFits(Size size) const override;
  // The picture is laid out for the view's size, so a new size draws it again.
  void setFrame(const Rect& frame) override;
  void setBounds(const Rect& bounds) override;

 private:
  Image image_;
  Image highlightedImage_;
  bool highlighted_ = false;
  std::vector<Image> animationImages_;
  bool animating_ = false;
};

}  // namespace platform::ui
