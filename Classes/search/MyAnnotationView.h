#pragma once
// The nearby map's pin view: only its image shows.
#include <memory>
#include <string>

#include "platform/ui/AnnotationView.h"

namespace veltrin {

class MyAnnotationView : public platform::ui::AnnotationView {
 public:
  MyAnnotationView(std::shared_ptr<platform::ui::Annotation> annotation, std::string reuseIdentifier);
  void drawRect(const platform::ui::Rect&) override {}
};

}  // namespace veltrin
