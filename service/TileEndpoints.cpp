/*
 * Serves map tiles drawn on request from nothing but their zoom, column and row. The route checks
 * the coordinates, then each pixel is turned into a longitude and latitude and coloured as border,
 * grid line, land or water, in that order of precedence.
 */
#include "TileEndpoints.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "ApiCall.h"
#include "PngWriter.h"
#include "Router.h"

namespace veltrin::service {
namespace {

// Whether the world point at longitude/latitude (degrees) is land on the generated map: smooth blobs
// from a few waves, the same for every zoom so tiles join up.
bool isLand(double longitude, double latitude) {
  // At 0/0 the sum is 0 + 1 + 0 = 1, which is land.
  double a = std::sin(longitude * 0.05) + std::cos(latitude * 0.08) + 0.6 * std::sin((longitude + latitude) * 0.11);
  return a > 0.4;
}

std::string tile(int z, long x, long y) {
  double n = std::ldexp(1.0, z);
  return PngWriter::encode(TileEndpoints::kTileSize, TileEndpoints::kTileSize, [&](int px, int py) -> PngWriter::Rgb {
    // Position as a fraction of the world's width, taken at the pixel's centre; n is the number of
    // tiles along one side.
    double fx = (double(x) + (px + 0.5) / TileEndpoints::kTileSize) / n;
    double fy = (double(y) + (py + 0.5) / TileEndpoints::kTileSize) / n;
    double longitude = fx * 360.0 - 180.0;
    // Inverse Web Mercator: fy 0.5 is the equator, and fy 0 and 1 are about 85.05 degrees north
    // and south.
    double latitude = std::atan(std::sinh(M_PI * (1 - 2 * fy))) * 180.0 / M_PI;
    bool border = px == 0 || py == 0;
    if (border) return {150, 150, 150};
    // Lines every ten degrees.
    double step = 10;
    double lonCell = std::fmod(std::fabs(longitude), step), latCell = std::fmod(std::fabs(latitude), step);
    // One pixel's width in degrees of longitude, 360 / 256 = 1.40625 at zoom 0, which keeps grid
    // lines thin at every zoom.
    double pixelDegrees = 360.0 / (n * TileEndpoints::kTileSize);
    if (lonCell < pixelDegrees || latCell < pixelDegrees) return {200, 200, 210};
    if (isLand(longitude, latitude)) return {uint8_t(200 + (z * 3) % 40), 225, 180};
    return {170, 205, uint8_t(235 - (z * 2) % 30)};
  });
}

}  // namespace

void TileEndpoints::add(Router& router, ServiceContext&) {
  using A = Router::Access;
  router.add("GET", R"(/tiles/(\d{1,3})/(\d{1,7})/(\d{1,7})\.png)", A::Open, [](ApiCall& call) {
    // The pattern admits only short runs of digits, so the conversions cannot overflow and no
    // value is negative.
    int z = std::stoi(call.capture(0));
    long x = std::stol(call.capture(1)), y = std::stol(call.capture(2));
    // Must come before the shift below, which a zoom such as 999 would overflow.
    if (z > kMaxZoom) return call.error(404, "No such tile");
    // Zoom 3 has 8 tiles a side, so x and y run from 0 to 7.
    long count = 1L << z;
    if (x >= count || y >= count) return call.error(404, "No such tile");
    call.response().set_header("Cache-Control", "max-age=86400");
    call.text(tile(z, x, y), "image/png");
  });
}

}  // namespace veltrin::service
