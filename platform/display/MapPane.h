#pragma once
// A map view's map in libshumate: raster tiles from the setting "MapTileURL" (a {z}/{x}/{y} template;
// by default the stand-in service's /tiles), the view's region shown as the viewport that holds it, the
// person's moves told back as userMoveRegion, and a marker for each annotation. The window host keeps
// one per map view on screen, placed like the web pages.
#include <memory>
#include <string>

#include "platform/display/MapViewport.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::ui {
class MapView;
}

namespace platform::display {

class MapPane {
 public:
  static constexpr const char* kTileURLKey = "MapTileURL";
  // The template in use: the setting, else the stand-in's tiles (VELTRIN_SERVICE_HOST), else none.
  static std::string tileURLTemplate();

  explicit MapPane(const std::shared_ptr<ui::MapView>& view);
  ~MapPane();
  MapPane(const MapPane&) = delete;
  MapPane& operator=(const MapPane&) = delete;

  GtkWidget* widget() const;
  // Brings the map to the view's region and annotations; `scale` is widget pixels per point.
  void sync(double scale);
  bool isFor(const ui::MapView* view) const;
  bool alive() const;
  // The viewport the map shows now, in points (tests).
  MapViewport viewport() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::display
