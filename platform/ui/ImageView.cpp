/*
 * Draws a picture into the view, placed by the content mode. The setters and size overrides only
 * mark the view for display; placement is worked out anew in drawRect from the rectangle it is
 * given and the image current then.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

namespace platform::ui {

ImageView::ImageView() : ImageView(Rect()) {}

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const Image& image) : ImageView(Rect(Point{}, image.size())) { image_ = image; }

void ImageView::setImage(const Image& image) {
  image_ = image;
  setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const { return currentImage().size(); }

void ImageView::setFrame(const Rect& frame) {
  // Read before the base call changes it: a move at the same size keeps the drawing.
  Size old = bounds().size;
  View::setFrame(frame);
  if (!(old == bounds().size)) setNeedsDisplay();
}

void ImageView::setBounds(const Rect& bounds) {
  Size old = this->bounds().size;
  View::setBounds(bounds);
  if (!(old == this->bounds().size)) setNeedsDisplay();
}

void ImageView::drawRect(const Rect& rect) {
  auto context = graphics::GraphicsContext::currentContext();
  const Image& image = currentImage();
  if (!context || image.isNull()) return;
  Size is = image.size();
  Rect target = rect;
  // A zero-sized side gets scale 1, which avoids dividing by zero.
  double sx = is.width > 0 ? rect.size.width / is.width : 1, sy = is.height > 0 ? rect.size.height / is.height : 1;
  switch (contentMode()) {
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // A 100x50 image in a 200x200 rectangle has sx 2 and sy 4: fit gives 200x100, 50 down; fill
      // gives 400x200, starting 100 left of it.
      double s = contentMode() == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      Size fitted{is.width * s, is.height * s};
      target = Rect(rect.midX() - fitted.width / 2, rect.midY() - fitted.height / 2, fitted.width, fitted.height);
      break;
    }
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: break;
    case ContentMode::TopLeft: target = Rect(rect.origin, is); break;
    default: target = Rect(rect.midX() - is.width / 2, rect.midY() - is.height / 2, is.width, is.height); break;
  }
  if (clipsToBounds()) context->clipToRect(rect);
  context->drawImage(image, target);
}

}  // namespace platform::ui
