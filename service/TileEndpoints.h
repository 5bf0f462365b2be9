#pragma once
// Raster map tiles for the client's map views: /tiles/{z}/{x}/{y}.png, 256-pixel PNG tiles generated
// from their coordinates (land and water, a grid, the tile's place drawn in), for zoom levels 0-19 and
// the tiles that exist at each level; anything else is 404.
namespace veltrin::service {

class Router;
struct ServiceContext;

class TileEndpoints {
 public:
  static constexpr int kTileSize = 256;
  static constexpr int kMaxZoom = 19;

  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
