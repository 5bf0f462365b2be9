/*
 * Gives each new pin view its fixed size, 32 by 39, once the base class is built.
 */
#include "platform/ui/PinAnnotationView.h"

namespace platform::ui {

PinAnnotationView::PinAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
  setBounds(Rect(0, 0, kWidth, kHeight));
}

}  // namespace platform::ui
