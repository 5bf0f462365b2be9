#pragma once
// The device's saved-photos album: a folder that images are written into as PNG files. The display
// points it at the desktop's pictures folder; by default (and in tests) it is "Saved Photos" under the
// data home. Writing has no completion callback, as on the platform.
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace platform::ui {

class SavedPhotosAlbum {
 public:
  static std::string folder();
  // Another folder, or the default again with nullopt.
  static void setFolder(std::optional<std::string> folder);
  // Writes the image as a new file; the file's path, or nullopt when the image is null or cannot be written.
  static std::optional<std::string> writeImage(const graphics::Image& image);
};

}  // namespace platform::ui
