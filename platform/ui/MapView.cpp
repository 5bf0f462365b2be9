/*
 * Keeps a map's region, annotations and their views in step and reports changes to the delegate.
 * Region setters pass through changeRegion, which moves the annotation views with positionView;
 * adding an annotation obtains, places and attaches its view, and removing it takes that view off
 * and may queue it for reuse. annotations_ holds the order and owns the annotations, while views_
 * finds a view by the annotation's address, so the two must change together. Later notices are
 * posted to the main run loop with a weak reference, so a map that has gone is skipped.
 */
#include "platform/ui/MapView.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/PinAnnotationView.h"

namespace platform::ui {

MapView::MapView() = default;

MapView::MapView(const Rect& frame) : View(frame) {}

MapView::~MapView() = default;

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
  // Written as !(x >= 0) so that a NaN span is refused too; x < 0 would let it through. A zero
  // span is accepted and handled in positionView.
  if (!region.center.isValid() || !(region.span.latitudeDelta >= 0) || !(region.span.longitudeDelta >= 0)) return;
  changeRegion(region, animated);
}

void MapView::setCenterCoordinate(Coordinate center, bool animated) {
  if (!center.isValid()) return;
  changeRegion(CoordinateRegion{center, region_.span}, animated);
}

void MapView::userMoveRegion(const CoordinateRegion& region) { setRegion(region, false); }

void MapView::changeRegion(const CoordinateRegion& region, bool animated) {
  auto delegate = delegate_.lock();
  // Called before region_ is stored, so the delegate can still read the old region from the map.
  if (delegate) delegate->mapViewRegionWillChangeAnimated(*this, animated);
  region_ = region;
  ++regionChanges_;
  lastRegionAnimated_ = animated;
  for (auto& [annotation, view] : views_) positionView(*view);
  // The change ends, and the tiles arrive, on a later turn; a newer change replaces the older.
  unsigned generation = ++regionGeneration_;
  std::weak_ptr<MapView> weak = sharedAs<MapView>();
  foundation::RunLoop::main().post([weak, generation, animated] {
    auto self = weak.lock();
    // Two changes within one turn give two will-change calls, but only the second one's post
    // passes this test, so did-change comes once.
    if (!self || self->regionGeneration_ != generation) return;
    if (auto delegate = self->delegate_.lock()) delegate->mapViewRegionDidChangeAnimated(*self, animated);
    // The did-change handler may have moved the map again; that newer change posts its own ending,
    // so this one stops here.
    if (self->regionGeneration_ != generation) return;
    if (auto delegate = self->delegate_.lock()) delegate->mapViewDidFinishLoadingMap(*self);
  });
}

void MapView::positionView(AnnotationView& view) const {
  auto annotation = view.annotation();
  if (!annotation) return;
  Coordinate c = annotation->coordinate();
  double width = bounds().width(), height = bounds().height();
  // A zero span would divide by zero, so a tiny one stands in.
  double spanLon = region_.span.longitudeDelta > 0 ? region_.span.longitudeDelta : 1e-9;
  double spanLat = region_.span.latitudeDelta > 0 ? region_.span.latitudeDelta : 1e-9;
  // Linear mapping from degrees to points. With the default region (centre 0, 0, span 180 by 360)
  // and bounds of 320 by 480, latitude 45, longitude 90 gives x = 270 / 360 * 320 = 240 and y = 45
  // / 180 * 480 = 120. y is measured from the top edge because latitude grows upwards.
  double x = (c.longitude - (region_.center.longitude - spanLon / 2)) / spanLon * width;
  double y = ((region_.center.latitude + spanLat / 2) - c.latitude) / spanLat * height;
  view.setCenter(Point{x + view.centerOffset().x, y + view.centerOffset().y});
}

void MapView::setShowsUserLocation(bool shows) {
  if (shows == showsUserLocation_) return;
  showsUserLocation_ = shows;
  // The user location is an ordinary annotation from here on, so the delegate may supply its view
  // as for others.
  userLocation_->setUpdating(shows);
  if (shows)
    addAnnotation(userLocation_);
  else
    removeAnnotation(userLocation_);
}

void MapView::updateUserLocation(Coordinate coordinate) {
  userLocation_->setCoordinate(coordinate);
  // The coordinate is kept even while the location is hidden; there is then no view to move, and
  // showing it later places the view from the stored value.
  if (auto view = viewForAnnotation(userLocation_.get())) positionView(*view);
}

void MapView::addAnnotation(const std::shared_ptr<Annotation>& annotation) { addAnnotations({annotation}); }

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
  auto delegate = delegate_.lock();
  std::vector<std::shared_ptr<AnnotationView>> added;
  for (const auto& annotation : annotations) {
    // Null and already present annotations are skipped. As each is stored before the next is
    // looked at, a duplicate within the same call is caught as well.
    if (!annotation || std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end()) continue;
    annotations_.push_back(annotation);
    std::shared_ptr<AnnotationView> view = delegate ? delegate->mapViewViewForAnnotation(*this, annotation) : nullptr;
    if (!view) {
      if (annotation == userLocation_)
        view = std::make_shared<AnnotationView>(annotation, "UserLocation");
      else
        view = std::make_shared<PinAnnotationView>(annotation, "pin");
    }
    // positionView does nothing for a view without an annotation, so a bare view from the delegate
    // is given one first.
    if (!view->annotation()) view->setAnnotation(annotation);
    views_[annotation.get()] = view;
    positionView(*view);
    addSubview(view);
    added.push_back(view);
  }
  if (added.empty()) return;
  std::weak_ptr<MapView> weak = sharedAs<MapView>();
  foundation::RunLoop::main().post([weak, added] {
    auto self = weak.lock();
    if (!self) return;
    // Only the views still on the map.
    std::vector<std::shared_ptr<AnnotationView>> shown;
    // A view removed before this turn no longer has the map as its superview: of three added and
    // one removed at once, two are reported, in a single call.
    for (auto& view : added)
      if (view->superview() == self.get()) shown.push_back(view);
    if (auto delegate = self->delegate_.lock(); delegate && !shown.empty())
      delegate->mapViewDidAddAnnotationViews(*self, shown);
  });
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) { removeAnnotations({annotation}); }

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
  for (const auto& annotation : annotations) {
    auto it = std::find(annotations_.begin(), annotations_.end(), annotation);
    if (it == annotations_.end()) continue;
    annotations_.erase(it);
    // Removing a selected annotation clears its selection without a did-deselect call to the
    // delegate.
    selected_.erase(std::remove(selected_.begin(), selected_.end(), annotation), selected_.end());
    auto viewIt = views_.find(annotation.get());
    if (viewIt == views_.end()) continue;
    // This reference keeps the view alive once views_ and the superview have let go of it.
    auto view = viewIt->second;
    views_.erase(viewIt);
    view->removeFromSuperview();
    view->setSelected(false);
    view->prepareForReuse();
    // A view with an empty identifier is not queued, so it is released unless someone else holds
    // it.
    if (!view->reuseIdentifier().empty()) reusable_[view->reuseIdentifier()].push_back(view);
  }
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const Annotation* annotation) const {
  auto it = views_.find(annotation);
  return it == views_.end() ? nullptr : it->second;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) {
  auto it = reusable_.find(identifier);
  if (it == reusable_.end() || it->second.empty()) return nullptr;
  // Takes the most recently queued view and removes it from the queue, so it cannot be handed out
  // twice. Null means the caller has to create one.
  auto view = it->second.back();
  it->second.pop_back();
  return view;
}

void MapView::selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool) {
  auto view = viewForAnnotation(annotation.get());
  if (!view || std::find(selected_.begin(), selected_.end(), annotation) != selected_.end()) return;
  // One selection at a time, as on the platform.
  auto previous = selected_;
  for (auto& other : previous) deselectAnnotation(other, false);
  selected_.push_back(annotation);
  view->setSelected(true);
  if (auto delegate = delegate_.lock()) delegate->mapViewDidSelectAnnotationView(*this, *view);
}

void MapView::deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool) {
  auto it = std::find(selected_.begin(), selected_.end(), annotation);
  if (it == selected_.end()) return;
  // Erased before the delegate is told, so selectedAnnotations() no longer lists it inside the
  // callback.
  selected_.erase(it);
  auto view = viewForAnnotation(annotation.get());
  if (!view) return;
  view->setSelected(false);
  if (auto delegate = delegate_.lock()) delegate->mapViewDidDeselectAnnotationView(*this, *view);
}

bool MapView::tapCalloutAccessory(const std::shared_ptr<Annotation>& annotation) {
  auto view = viewForAnnotation(annotation.get());
  if (!view || !view->canShowCallout()) return false;
  auto control = view->rightCalloutAccessoryView() ? view->rightCalloutAccessoryView() : view->leftCalloutAccessoryView();
  if (!control) return false;
  // Does nothing if already selected; otherwise the delegate hears of the selection before the
  // tap. The result is true even without a delegate.
  selectAnnotation(annotation, false);
  if (auto delegate = delegate_.lock())
    delegate->mapViewAnnotationViewCalloutAccessoryControlTapped(*this, *view, *control);
  return true;
}

}  // namespace platform::ui
