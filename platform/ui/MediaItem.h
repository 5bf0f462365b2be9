#pragma once
// A song (or other media item) as the media library describes it.
#include <string>

namespace platform::ui {

struct MediaItem {
  std::string title;
  std::string artist;
  std::string albumTitle;
  bool operator==(const MediaItem&) const = default;
};

}  // namespace platform::ui
