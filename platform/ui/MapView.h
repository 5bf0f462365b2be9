#pragma once
// A map without tiles: it keeps its region and type, its annotations with a view for each (from the
// delegate, or a pin), queues removed views for reuse by identifier, and shows the user's location as
// an annotation of its own while asked to. Region changes are told at once (will-change) and on the
// next turn of the main run loop (did-change, then did-finish-loading, as the tiles would arrive);
// added annotation views are told on the next turn too. Tests and the display act as the person:
// moving the map, selecting a pin, tapping a callout's accessory.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Annotation.h"
#include "platform/ui/AnnotationView.h"
#include "platform/ui/MapViewDelegate.h"
#include "platform/ui/UserLocation.h"
#include "platform/ui/View.h"

namespace platform::ui {

class MapView : public View {
 public:
  enum MapType : int { Standard = 0, Satellite = 1, Hybrid = 2 };

  MapView();
  explicit MapView(const Rect& frame);
  ~MapView() override;

  MapViewDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  int mapType() const { return mapType_; }
  void setMapType(int type) { mapType_ = type; }
  bool isZoomEnabled() const { return zoomEnabled_; }
  void setZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

  // --- Region
  const CoordinateRegion& region() const { return region_; }
  // A region with an invalid centre or a negative span is ignored.
  void setRegion(const CoordinateRegion& region, bool animated);
  Coordinate centerCoordinate() const { return region_.center; }
  void setCenterCoordinate(Coordinate center, bool animated);
  // How many region changes were asked for and whether the last was animated (tests).
  int regionChangeCount() const { return regionChanges_; }
  bool lastRegionChangeAnimated() const { return lastRegionAnimated_; }

  // --- The user's location
  bool showsUserLocation() const { return showsUserLocation_; }
  void setShowsUserLocation(bool shows);
  const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }
  // The device's position as the map hears of it (tests and the location feed).
  void updateUserLocation(Coordinate coordinate);

  // --- Annotations, in the order added (the user location last added when shown)
  const std::vector<std::shared_ptr<Annotation>>& annotations() const { return annotations_; }
  void addAnnotation(const std::shared_ptr<Annotation>& annotation);
  void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
  void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
  void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
  // The view shown for an annotation; null when it has none.
  std::shared_ptr<AnnotationView> viewForAnnotation(const Annotation* annotation) const;
  std::shared_ptr<AnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);
  void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
  void deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
  const std::vector<std::shared_ptr<Annotation>>& selectedAnnotations() const { return selected_; }

  // --- The person using the map
  // Drags or pinches the map to `region`.
  void userMoveRegion(const CoordinateRegion& region);
  // Taps the accessory (right first, else left) of the shown callout of `annotation`; false when its
  // view has no callout or no accessory.
  bool tapCalloutAccessory(const std::shared_ptr<Annotation>& annotation);

 private:
  void changeRegion(const CoordinateRegion& region, bool animated);
  void positionView(AnnotationView& view) const;

  std::weak_ptr<MapViewDelegate> delegate_;
  int mapType_ = Standard;
  bool zoomEnabled_ = true;
  bool scrollEnabled_ = true;
  CoordinateRegion region_{{0, 0}, {180, 360}};
  int regionChanges_ = 0;
  bool lastRegionAnimated_ = false;
  unsigned regionGeneration_ = 0;
  bool showsUserLocation_ = false;
  std::shared_ptr<UserLocation> userLocation_ = std::make_shared<UserLocation>();
  std::vector<std::shared_ptr<Annotation>> annotations_;
  std::map<const Annotation*, std::shared_ptr<AnnotationView>> views_;
  std::map<std::string, std::vector<std::shared_ptr<AnnotationView>>> reusable_;
  std::vector<std::shared_ptr<Annotation>> selected_;
};

}  // namespace platform::ui
