/*
 * Looks up the pin image before making the view, so create hands out no pin without a picture; the
 * bare constructor sets neither image nor callout.
 */
#include "Classes/search/POIView.h"

#include "Classes/views/BundleImages.h"

namespace veltrin {

POIView::POIView(std::shared_ptr<platform::ui::Annotation> annotation)
    : AnnotationView(std::move(annotation), kReuseIdentifier) {}

std::shared_ptr<POIView> POIView::create(std::shared_ptr<platform::ui::Annotation> annotation) {
  const platform::graphics::Image pin = BundleImages::named("mypin.png");
  if (pin.isNull()) return nullptr;
  auto view = std::make_shared<POIView>(std::move(annotation));
  view->setImage(pin);
  view->setCanShowCallout(true);
  return view;
}

}  // namespace veltrin
