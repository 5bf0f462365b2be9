#include "platform/ui/AnnotationView.h"

namespace platform::ui {

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {
  setOpaque(false);
}

AnnotationView::~AnnotationView() = default;

void AnnotationView::setImage(const Image& image) {
  image_ = image;
  // The view takes the image's size, about its centre.
  Point center = this->center();
  setBounds(Rect(0, 0, image.size().width, image.size().height));
  setCenter(center);
  setNeedsDisplay();
}

}  // namespace platform::ui
