#include "platform/display/MapViewport.h"

#include <algorithm>
#include <cmath>

namespace platform::display {

namespace {

double worldSize(double zoom) { return MapViewport::kTileSize * std::pow(2.0, zoom); }

// Mercator y of a latitude, in units of the world's height (0 north edge, 1 south edge).
double mercatorY(double latitude) {
  double phi = std::clamp(latitude, -MapViewport::kMaxLatitude, MapViewport::kMaxLatitude) * M_PI / 180;
  return 0.5 - std::log(std::tan(M_PI / 4 + phi / 2)) / (2 * M_PI);
}

double latitudeOf(double y) { return std::atan(std::sinh(M_PI * (1 - 2 * y))) * 180 / M_PI; }

}  // namespace

Point MapViewport::worldPoint(const ui::Coordinate& c) const {
  double size = worldSize(zoom);
  return {(c.longitude + 180) / 360 * size, mercatorY(c.latitude) * size};
}

ui::Coordinate MapViewport::coordinate(Point p) const {
  double size = worldSize(zoom);
  double longitude = std::fmod(p.x / size * 360, 360.0);
  if (longitude < 0) longitude += 360;
  return {latitudeOf(std::clamp(p.y / size, 0.0, 1.0)), longitude - 180};
}

MapViewport MapViewport::forRegion(const ui::CoordinateRegion& region, Size size) {
  MapViewport viewport;
  viewport.center = region.center;
  double width = std::max(1.0, size.width), height = std::max(1.0, size.height);
  // Longitude: the world is 360° wide, so the zoom that fits the span across the width follows directly.
  double byWidth = region.span.longitudeDelta > 0 ? std::log2(width * 360 / (kTileSize * region.span.longitudeDelta)) : kMaxZoom;
  // Latitude: with the centre in the middle, the side of the span that is taller on the Mercator map
  // must fit half the view's height.
  double middle = mercatorY(region.center.latitude);
  double top = mercatorY(region.center.latitude + region.span.latitudeDelta / 2);
  double bottom = mercatorY(region.center.latitude - region.span.latitudeDelta / 2);
  double fraction = 2 * std::max(middle - top, bottom - middle);
  double byHeight = fraction > 0 ? std::log2(height / (kTileSize * fraction)) : kMaxZoom;
  viewport.zoom = std::clamp(std::min(byWidth, byHeight), kMinZoom, kMaxZoom);
  return viewport;
}

ui::CoordinateRegion MapViewport::region(Size size) const {
  Point middle = worldPoint(center);
  ui::Coordinate top = coordinate({middle.x, middle.y - size.height / 2});
  ui::Coordinate bottom = coordinate({middle.x, middle.y + size.height / 2});
  ui::CoordinateRegion region;
  region.center = center;
  region.span.longitudeDelta = std::min(360.0, size.width / worldSize(zoom) * 360);
  // The largest span centred on the centre that shows whole: the shorter side in degrees decides.
  region.span.latitudeDelta = 2 * std::min(top.latitude - center.latitude, center.latitude - bottom.latitude);
  return region;
}

}  // namespace platform::display
