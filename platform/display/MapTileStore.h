#pragma once
// The map tiles of pictures drawn without a window (screenshots, the screen gallery), where no map engine
// shows the maps: fetched from the tile template on a thread of their own and kept decoded in memory. A
// tile not in yet is asked for once; one that fails (no server, not a tile) stays missing.
#include <string>

#include "platform/display/DrawingKit.h"

namespace platform::display {

class MapTileStore {
 public:
  static constexpr std::size_t kMaxTiles = 256;
  static constexpr double kFetchTimeoutSeconds = 5;

  // The tile when it is in; otherwise asks for it and gives the null image.
  static Image tile(const std::string& urlTemplate, int zoom, int x, int y);
  // Counts the tiles that arrived: a map drawn before one of its tiles came is drawn again.
  static unsigned arrivals();
  // Whether tiles asked for are still on their way.
  static bool pending();
  // Waits until none is on its way, at most `seconds`; whether none is.
  static bool waitForPending(double seconds);
};

}  // namespace platform::display
