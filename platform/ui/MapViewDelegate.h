#pragma once
// What a map view asks and tells its delegate. Every method is optional.
#include <memory>
#include <vector>

namespace platform::ui {

class Annotation;
class AnnotationView;
class MapView;
class View;

class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  // The view for an annotation; null lets the map use its own (a red pin, or its marker for the user's
  // location).
  virtual std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView&, const std::shared_ptr<Annotation>&) {
    return nullptr;
  }
  virtual void mapViewRegionWillChangeAnimated(MapView&, bool /*animated*/) {}
  virtual void mapViewRegionDidChangeAnimated(MapView&, bool /*animated*/) {}
  virtual void mapViewDidFinishLoadingMap(MapView&) {}
  virtual void mapViewDidAddAnnotationViews(MapView&, const std::vector<std::shared_ptr<AnnotationView>>&) {}
  virtual void mapViewAnnotationViewCalloutAccessoryControlTapped(MapView&, AnnotationView&, View& /*control*/) {}
  virtual void mapViewDidSelectAnnotationView(MapView&, AnnotationView&) {}
  virtual void mapViewDidDeselectAnnotationView(MapView&, AnnotationView&) {}
};

}  // namespace platform::ui
