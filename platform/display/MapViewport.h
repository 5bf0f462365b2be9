#pragma once
// The raster map's viewport (Web Mercator: a centre and a fractional zoom level over 256-pixel tiles) and
// the map view's region, each from the other for a view of a given size: a region becomes the viewport
// that shows all of it, and a viewport the largest region centred on its centre that it shows whole, so
// the two round-trip.
#include "platform/display/DrawingKit.h"
#include "platform/ui/MapGeometry.h"

namespace platform::display {

struct MapViewport {
  ui::Coordinate center;
  double zoom = 0;  // 0: the world is one 256-pixel tile wide

  static constexpr double kTileSize = 256;
  static constexpr double kMaxLatitude = 85.05112878;
  static constexpr double kMinZoom = 0;
  static constexpr double kMaxZoom = 19;

  // The viewport that shows `region` in a view of `size` points (the tighter of the two spans decides).
  static MapViewport forRegion(const ui::CoordinateRegion& region, Size size);
  // The region this viewport shows in a view of `size` points.
  ui::CoordinateRegion region(Size size) const;
  // World pixels at this zoom (x from the date line eastwards, y from the north edge) and back.
  Point worldPoint(const ui::Coordinate& coordinate) const;
  ui::Coordinate coordinate(Point worldPoint) const;
};

}  // namespace platform::display
