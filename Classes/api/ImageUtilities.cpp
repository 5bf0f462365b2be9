#include "ImageUtilities.h"

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin {

using platform::graphics::AffineTransform;
using platform::graphics::GraphicsContext;
using platform::graphics::Image;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

// The single-precision angles the drawing has always used, so results match pixel for pixel.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalvesPi = 4.712389f;

}  // namespace

Image scaleAndRotateImage(const Image& image, float maxResolution) {
  if (image.isNull()) return image;
  const float width = static_cast<float>(image.pixelWidth());
  const float height = static_cast<float>(image.pixelHeight());

  Size bounds{width, height};
  if (width > maxResolution || height > maxResolution) {
    float ratio = width / height;
    if (ratio > 1) {
      bounds = Size{maxResolution, maxResolution / ratio};
    } else {
      bounds = Size{maxResolution * ratio, maxResolution};
    }
  }
  const float scale = static_cast<float>(bounds.width) / width;
  auto swapBounds = [&bounds] { bounds = Size{bounds.height, bounds.width}; };

  AffineTransform transform;
  int orientation = static_cast<int>(image.orientation());
  switch (orientation) {
    case 1:  // down
      transform = AffineTransform::makeTranslation(width, height).rotated(kPi);
      break;
    case 2:  // left
      swapBounds();
      transform = AffineTransform::makeTranslation(0, width).rotated(kThreeHalvesPi);
      break;
    case 3:  // right
      swapBounds();
      transform = AffineTransform::makeTranslation(height, 0).rotated(kHalfPi);
      break;
    case 4:  // up, mirrored
      transform = AffineTransform::makeTranslation(width, 0).scaled(-1, 1);
      break;
    case 5:  // down, mirrored
      transform = AffineTransform::makeTranslation(0, height).scaled(1, -1);
      break;
    case 6:  // left, mirrored
      swapBounds();
      transform = AffineTransform::makeTranslation(height, width).scaled(-1, 1).rotated(kThreeHalvesPi);
      break;
    case 7:  // right, mirrored
      swapBounds();
      transform = AffineTransform::makeScale(-1, 1).rotated(kHalfPi);
      break;
    default:  // up, and any value a broken file might carry
      orientation = 0;
      break;
  }

  GraphicsContext::beginImageContext(bounds);
  auto context = GraphicsContext::currentContext();
  if (orientation == 2 || orientation == 3) {
    context->scaleCTM(-scale, scale);
    context->translateCTM(-height, 0);
  } else {
    // The mirrored turns stand `width` tall once turned; shifting them by `height` would push a
    // non-square photo partly out of the picture.
    const bool turned = orientation == 6 || orientation == 7;
    context->scaleCTM(scale, -scale);
    context->translateCTM(0, -(turned ? width : height));
  }
  context->concatCTM(transform);
  context->drawRawImage(image, Rect(0, 0, width, height));
  Image result = GraphicsContext::imageFromCurrentImageContext();
  GraphicsContext::endImageContext();
  return result;
}

}  // namespace veltrin
