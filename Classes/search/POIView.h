#pragma once
// A pin view drawn with the bundle image "mypin.png", its callout on. No screen uses it.
#include <memory>

#include "platform/ui/AnnotationView.h"

namespace veltrin {

class POIView : public platform::ui::AnnotationView {
 public:
  static constexpr const char* kReuseIdentifier = "mypin";
  // Null when the image is missing from the bundle.
  static std::shared_ptr<POIView> create(std::shared_ptr<platform::ui::Annotation> annotation);
  void myShowAnnotationAddress() {}

  explicit POIView(std::shared_ptr<platform::ui::Annotation> annotation);
};

}  // namespace veltrin
