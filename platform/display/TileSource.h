#pragma once
// Where the map's raster tiles come from: the tile template's server, through a file cache in the data
// home's Caches/Tiles that is kept under a size limit. Only PNG or JPEG bodies up to 1 MB count as tiles:
// anything else fails that tile and is not cached.
#include <cstddef>
#include <string>

typedef struct _ShumateDataSource ShumateDataSource;

namespace platform::display {

class TileSource {
 public:
  static constexpr unsigned kCacheBytes = 64u << 20;
  static constexpr std::size_t kMaxTileBytes = 1u << 20;
  // A new source for `urlTemplate` ({z}/{x}/{y}); the caller owns the reference.
  static ShumateDataSource* create(const std::string& urlTemplate);
  // The folder the tiles are cached in.
  static std::string cacheFolder();
  // The template with {z}, {x} and {y} filled in.
  static std::string tileURL(const std::string& urlTemplate, int zoom, int x, int y);
  // Whether a body counts as a tile: a PNG or JPEG of at most kMaxTileBytes.
  static bool looksLikeTile(const unsigned char* data, std::size_t size);
};

}  // namespace platform::display
