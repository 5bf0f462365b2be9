/*
 * Gives the pin view a clear background, so the map stays visible around the pin's image.
 */
#include "Classes/search/MyAnnotationView.h"

namespace veltrin {

MyAnnotationView::MyAnnotationView(std::shared_ptr<platform::ui::Annotation> annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
  setBackgroundColor(platform::graphics::Color::clear());
}

}  // namespace veltrin
