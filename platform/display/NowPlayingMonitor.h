#pragma once
// The song the desktop plays, for the platform's music player: the first MPRIS player on the session bus
// (org.mpris.MediaPlayer2.*) gives the now-playing item (title, first artist, album) and whether it
// plays. Players coming and going and their property changes refresh it. A value of the wrong type or
// over 64 KB is ignored, as though the player had not sent it.
#include <cstddef>

namespace platform::display {

class NowPlayingMonitor {
 public:
  // Starts following the session bus (main thread); false without one.
  static bool start();
  static void stop();
  static constexpr std::size_t kMaxValueBytes = 64 * 1024;
};

}  // namespace platform::display
