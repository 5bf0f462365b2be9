#pragma once
// The view that stands for an annotation on a map: an image (or a pin), and a callout with the
// annotation's title and subtitle and optional accessory views left and right. Views are reused by their
// reuse identifier.
#include <memory>
#include <string>

#include "platform/ui/Annotation.h"
#include "platform/ui/View.h"

namespace platform::ui {

class AnnotationView : public View {
 public:
  AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);
  ~AnnotationView() override;

  const std::shared_ptr<Annotation>& annotation() const { return annotation_; }
  void setAnnotation(std::shared_ptr<Annotation> annotation) { annotation_ = std::move(annotation); }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Called when the map queues the view for reuse.
  virtual void prepareForReuse() {}

  const Image& image() const { return image_; }
  void setImage(const Image& image);
  Point centerOffset() const { return centerOffset_; }
  void setCenterOffset(Point offset) { centerOffset_ = offset; }
  bool canShowCallout() const { return canShowCallout_; }
  void setCanShowCallout(bool shows) { canShowCallout_ = shows; }
  const std::shared_ptr<View>& leftCalloutAccessoryView() const { return left_; }
  void setLeftCalloutAccessoryView(std::shared_ptr<View> view) { left_ = std::move(view); }
  const std::shared_ptr<View>& rightCalloutAccessoryView() const { return right_; }
  void setRightCalloutAccessoryView(std::shared_ptr<View> view) { right_ = std::move(view); }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  std::shared_ptr<Annotation> annotation_;
  std::string reuseIdentifier_;
  Image image_;
  Point centerOffset_;
  bool canShowCallout_ = false;
  std::shared_ptr<View> left_;
  std::shared_ptr<View> right_;
  bool selected_ = false;
  bool enabled_ = true;
};

}  // namespace platform::ui
