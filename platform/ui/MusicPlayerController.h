#pragma once
// The system's music player as far as programs can see it: the item now playing (injected by tests or
// the display) and whether it plays.
#include <optional>

#include "platform/ui/MediaItem.h"

namespace platform::ui {

class MusicPlayerController {
 public:
  enum PlaybackState : int { Stopped = 0, Playing = 1, Paused = 2 };

  static MusicPlayerController& iPodMusicPlayer();

  const std::optional<MediaItem>& nowPlayingItem() const { return nowPlaying_; }
  void setNowPlayingItem(std::optional<MediaItem> item) {
    nowPlaying_ = std::move(item);
    if (!nowPlaying_) playbackState_ = Stopped;
  }
  int playbackState() const { return playbackState_; }
  void setPlaybackState(int state) { playbackState_ = state; }

 private:
  std::optional<MediaItem> nowPlaying_;
  int playbackState_ = Stopped;
};

}  // namespace platform::ui
