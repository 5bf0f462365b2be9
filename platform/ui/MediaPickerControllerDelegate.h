#pragma once
// What a media picker tells its delegate. Every method is optional.
#include <vector>

#include "platform/ui/MediaItem.h"

namespace platform::ui {

class MediaPickerController;

class MediaPickerControllerDelegate {
 public:
  virtual ~MediaPickerControllerDelegate() = default;
  virtual void mediaPickerDidPickMediaItems(MediaPickerController&, const std::vector<MediaItem>&) {}
  virtual void mediaPickerDidCancel(MediaPickerController&) {}
};

}  // namespace platform::ui
