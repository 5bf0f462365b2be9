/*
 * Draws a map as a still picture: first the ground colour over the whole view, then the raster
 * tiles that cover its region. The region becomes a viewport, the viewport a range of tile columns
 * and rows, and MapTileStore gives each tile's image or starts fetching it. A missing tile leaves
 * the ground showing, and the store's arrival count in the state hash makes a later drawing differ
 * once tiles are in.
 */
#include "platform/display/MapPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/display/MapPane.h"
#include "platform/display/MapTileStore.h"
#include "platform/display/MapViewport.h"
#include "platform/ui/MapView.h"

namespace platform::display {

namespace {

// More would mean a view far larger than any screen.
constexpr int kMaxTilesPerView = 100;

}  // namespace

bool MapPainter::paint(cairo_t* cr, ui::View& view, double scale) {
  auto* map = dynamic_cast<ui::MapView*>(&view);
  if (!map) return false;
  Size size = map->bounds().size;
  Rect own(0, 0, size.width, size.height);
  DrawingKit::fillRoundedRect(cr, own, 0, ground());
  std::string urlTemplate = MapPane::tileURLTemplate();
  if (urlTemplate.empty() || size.width <= 0 || size.height <= 0) return true;

  MapViewport viewport = MapViewport::forRegion(map->region(), size);
  // Tiles exist at whole zooms only. At scale 2 a viewport zoom of 10.3 gives 11.3, so level 11,
  // and each tile is then 256 * 2^(10.3 - 11), about 158 points wide.
  int zoom = std::clamp(int(std::lround(viewport.zoom + std::log2(std::max(scale, 0.01)))), int(MapViewport::kMinZoom),
                        int(MapViewport::kMaxZoom));
  double tile = MapViewport::kTileSize * std::pow(2.0, viewport.zoom - zoom);  // a tile's side in points
  Point centre = viewport.worldPoint(viewport.center);
  double left = centre.x - size.width / 2, top = centre.y - size.height / 2;
  int columns = 1 << zoom;
  int firstX = int(std::floor(left / tile)), lastX = int(std::floor((left + size.width) / tile));
  // Rows stop at the world's north and south edges, while columns may run past it and are wrapped
  // below.
  int firstY = std::max(0, int(std::floor(top / tile))), lastY = std::min(columns - 1, int(std::floor((top + size.height) / tile)));
  if ((lastX - firstX + 1) * (lastY - firstY + 1) > kMaxTilesPerView) return true;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  for (int y = firstY; y <= lastY; ++y) {
    for (int x = firstX; x <= lastX; ++x) {
      // C++ keeps the sign in a remainder, hence the added columns: with 4 columns, x = -1 gives
      // 3.
      int wrapped = ((x % columns) + columns) % columns;  // the world repeats east and west
      Image image = MapTileStore::tile(urlTemplate, zoom, wrapped, y);
      // A hair wider, so neighbouring tiles leave no seam between them.
      if (!image.isNull()) DrawingKit::image(cr, image, Rect(x * tile - left, y * tile - top, tile + 0.5, tile + 0.5));
    }
  }
  cairo_restore(cr);
  return true;
}

void MapPainter::addState(StateHash& hash, const ui::View& view) {
  auto* map = dynamic_cast<const ui::MapView*>(&view);
  if (!map) return;
  const ui::CoordinateRegion& region = map->region();
  hash.add(region.center.latitude).add(region.center.longitude).add(region.span.latitudeDelta)
      .add(region.span.longitudeDelta).add(std::uint64_t(MapTileStore::arrivals()));
}

}  // namespace platform::display
