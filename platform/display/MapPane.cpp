/*
 * Shows a map view in a libshumate widget and keeps the two in step both ways. sync() carries the
 * view's region and annotations to the widget; viewport notifications carry the person's moves
 * back through the main run loop. The applying flag and lastRegion keep one direction from echoing
 * into the other. The widget's zoom counts widget pixels and the view's counts points, so
 * log2(scale) is added on the way in and taken off on the way out.
 */
#include "platform/display/MapPane.h"

#include <gtk/gtk.h>
#include <shumate/shumate.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/display/TileSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/MapView.h"

namespace platform::display {

// Signal handlers get this struct's address as their data, so it must stay in place until the
// destructor has disconnected them.
struct MapPane::Impl {
  std::weak_ptr<ui::MapView> view;
  // Compared in isFor() and not dereferenced, since it may outlast the view; the weak pointer
  // above is the one to reach the view through.
  const ui::MapView* key;
  ShumateMap* map = nullptr;
  ShumateMarkerLayer* markers = nullptr;
  GtkGesture* zoomOut = nullptr;  // the secondary click's
  double scale = 1;
  // Set while sync() moves the viewport, so that viewportMoved() can tell those changes from the
  // person's.
  bool applying = false;
  // False until the first sync(), which must place the map even if the view's region happens to
  // equal the default lastRegion.
  bool applied = false;
  ui::CoordinateRegion lastRegion;
  std::vector<const ui::Annotation*> shownAnnotations;
  // Posted closures hold this weakly. Once the destructor drops it, they return before touching
  // the freed Impl.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  Size size() const {
    auto locked = view.lock();
    return locked ? locked->bounds().size : Size{};
  }

  MapViewport current() const {
    ShumateViewport* viewport = shumate_map_get_viewport(map);
    MapViewport result;
    result.center = {shumate_location_get_latitude(SHUMATE_LOCATION(viewport)),
                     shumate_location_get_longitude(SHUMATE_LOCATION(viewport))};
    // At scale 2 a widget zoom of 11 is zoom 10 in points, because each level doubles the world's
    // width. The lower bound on the scale keeps the logarithm finite at zero.
    result.zoom = shumate_viewport_get_zoom_level(viewport) - std::log2(std::max(scale, 0.01));
    return result;
  }
};

namespace {

// The person moved the map: the view hears the region it shows now, on the run loop.
void viewportMoved(GObject*, GParamSpec*, gpointer data) {
  auto* impl = static_cast<MapPane::Impl*>(data);
  if (impl->applying) return;
  std::weak_ptr<bool> alive = impl->alive;
  // One move can change latitude, longitude and zoom, with a notification for each. By the time
  // the posted closures run the viewport has settled: the first reports the region, and the others
  // find it equal to lastRegion and stop.
  foundation::RunLoop::main().post([impl, alive] {
    if (alive.expired()) return;
    auto view = impl->view.lock();
    if (!view) return;
    ui::CoordinateRegion region = impl->current().region(impl->size());
    if (region == impl->lastRegion) return;
    // Stored before the view is told, so a sync() that follows with this same region leaves the
    // map where the person put it.
    impl->lastRegion = region;
    view->userMoveRegion(region);
  });
}

GtkWidget* pin() {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), 14);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), 14);
  gtk_drawing_area_set_draw_func(
      GTK_DRAWING_AREA(area),
      [](GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer) {
        // In the 14-point area the radius is 7 - 1 = 6, and half of the 1.5 line adds 0.75, so the
        // white rim ends at 6.75 and is not cut off.
        cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 2.0 - 1, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
      },
      nullptr, nullptr);
  return area;
}

// A secondary click is a two-finger tap, which zooms the map out a level about the point tapped, as the
// photo viewer zooms out: the place under the pointer stays under it.
void zoomOutAt(GtkGestureClick*, int, double x, double y, gpointer data) {
  auto* impl = static_cast<MapPane::Impl*>(data);
  auto view = impl->view.lock();
  if (!view || !view->isZoomEnabled()) return;
  GtkWidget* widget = GTK_WIDGET(impl->map);
  ShumateViewport* viewport = shumate_map_get_viewport(impl->map);
  const double zoom = shumate_viewport_get_zoom_level(viewport);
  if (zoom <= shumate_viewport_get_min_zoom_level(viewport)) return;
  // A level out halves every distance on screen: the new middle lies twice as far from the pointer.
  const double middleX = gtk_widget_get_width(widget) / 2.0, middleY = gtk_widget_get_height(widget) / 2.0;
  double latitude = 0, longitude = 0;
  // The location must be read before the zoom changes, as the conversion uses the current level.
  // In a widget 400 wide with the pointer at x = 300, the new middle is 300 + 2 * (200 - 300) =
  // 100. It lies 200 from the pointer now and 100 after zooming out, which puts the place under
  // the pointer at 200 + 100 = 300 again.
  shumate_viewport_widget_coords_to_location(viewport, widget, x + 2 * (middleX - x), y + 2 * (middleY - y), &latitude,
                                             &longitude);
  // The applying flag is not set here, so this zoom reaches the view as a move by the person.
  shumate_viewport_set_zoom_level(viewport, std::max(zoom - 1, double(shumate_viewport_get_min_zoom_level(viewport))));
  shumate_location_set_location(SHUMATE_LOCATION(viewport), latitude, longitude);
}

}  // namespace

// An empty setting or host counts as absent. With an empty result the pane gets no tile layer, and
// MapPainter draws only the ground.
std::string MapPane::tileURLTemplate() {
  std::string setting = foundation::UserDefaults::standardUserDefaults().stringForKey(kTileURLKey);
  if (!setting.empty()) return setting;
  const char* host = std::getenv("VELTRIN_SERVICE_HOST");
  if (host && *host) return std::string("http://") + host + "/tiles/{z}/{x}/{y}.png";
  return {};
}

MapPane::MapPane(const std::shared_ptr<ui::MapView>& view) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.view = view;
  impl.key = view.get();
  // Sinking the floating reference makes the pane an owner, so the widget survives being taken out
  // of its parent until the destructor lets go.
  impl.map = SHUMATE_MAP(g_object_ref_sink(shumate_map_new()));
  ShumateViewport* viewport = shumate_map_get_viewport(impl.map);
  std::string url = tileURLTemplate();
  if (!url.empty()) {
    ShumateDataSource* source = TileSource::create(url);
    ShumateRasterRenderer* tiles = shumate_raster_renderer_new(source);
    g_object_unref(source);
    shumate_viewport_set_reference_map_source(viewport, SHUMATE_MAP_SOURCE(tiles));
    shumate_map_add_layer(impl.map, SHUMATE_LAYER(shumate_map_layer_new(SHUMATE_MAP_SOURCE(tiles), viewport)));
    g_object_unref(tiles);
  }
  // Added after the tile layer, so the pins are drawn above the tiles.
  impl.markers = shumate_marker_layer_new(viewport);
  shumate_map_add_layer(impl.map, SHUMATE_LAYER(impl.markers));
  shumate_viewport_set_min_zoom_level(viewport, 0);
  shumate_viewport_set_max_zoom_level(viewport, 19);
  for (const char* property : {"notify::latitude", "notify::longitude", "notify::zoom-level"})
    g_signal_connect(viewport, property, G_CALLBACK(viewportMoved), &impl);
  impl.zoomOut = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(impl.zoomOut), GDK_BUTTON_SECONDARY);
  g_signal_connect(impl.zoomOut, "pressed", G_CALLBACK(zoomOutAt), &impl);
  // The widget takes over the gesture here. The pointer kept in Impl is borrowed and holds only as
  // long as the map does.
  gtk_widget_add_controller(GTK_WIDGET(impl.map), GTK_EVENT_CONTROLLER(impl.zoomOut));
}

// The order matters: posted closures are disarmed and the signals disconnected while Impl, the
// viewport and the gesture still exist, then the widget leaves its parent, and the pane's own
// reference goes last.
MapPane::~MapPane() {
  Impl& impl = *impl_;
  impl.alive.reset();
  g_signal_handlers_disconnect_by_data(shumate_map_get_viewport(impl.map), &impl);
  g_signal_handlers_disconnect_by_data(impl.zoomOut, &impl);
  if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(impl.map))) {
    // An overlay keeps its own record of its overlay children, so the widget has to be removed
    // through it.
    if (GTK_IS_OVERLAY(parent)) gtk_overlay_remove_overlay(GTK_OVERLAY(parent), GTK_WIDGET(impl.map));
    else gtk_widget_unparent(GTK_WIDGET(impl.map));
  }
  g_object_unref(impl.map);
}

GtkWidget* MapPane::widget() const { return GTK_WIDGET(impl_->map); }

bool MapPane::isFor(const ui::MapView* view) const { return impl_->key == view; }

bool MapPane::alive() const { return !impl_->view.expired(); }

MapViewport MapPane::viewport() const { return impl_->current(); }

void MapPane::sync(double scale) {
  Impl& impl = *impl_;
  auto view = impl.view.lock();
  if (!view) return;
  bool rescaled = std::fabs(scale - impl.scale) > 1e-6;
  impl.scale = scale;
  const ui::CoordinateRegion& region = view->region();
  // Unchanged input leaves the viewport alone. A new scale needs a fresh zoom even for the same
  // region, because the same points now cover a different number of pixels.
  if (!impl.applied || rescaled || !(region == impl.lastRegion)) {
    MapViewport target = MapViewport::forRegion(region, view->bounds().size);
    // The setters below notify at once, between zoom and location too. Without the flag such a
    // half-applied region would go back to the view as the person's move.
    impl.applying = true;
    ShumateViewport* viewport = shumate_map_get_viewport(impl.map);
    shumate_viewport_set_zoom_level(viewport, target.zoom + std::log2(std::max(scale, 0.01)));
    shumate_location_set_location(SHUMATE_LOCATION(viewport), target.center.latitude, target.center.longitude);
    impl.applying = false;
    impl.applied = true;
    impl.lastRegion = region;
  }
  // Markers follow the annotations (added, removed or moved).
  std::vector<const ui::Annotation*> annotations;
  for (const auto& annotation : view->annotations()) annotations.push_back(annotation.get());
  if (annotations != impl.shownAnnotations) {
    shumate_marker_layer_remove_all(impl.markers);
    for (const auto& annotation : view->annotations()) {
      ShumateMarker* marker = shumate_marker_new();
      shumate_marker_set_child(marker, pin());
      ui::Coordinate at = annotation->coordinate();
      shumate_location_set_location(SHUMATE_LOCATION(marker), at.latitude, at.longitude);
      shumate_marker_layer_add_marker(impl.markers, marker);
    }
    impl.shownAnnotations = annotations;
  }
}

}  // namespace platform::display
