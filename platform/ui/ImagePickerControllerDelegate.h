#pragma once
// What an image picker tells its delegate. Every method is optional.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/ui/GraphicsTypes.h"

namespace platform::ui {

class ImagePickerController;

// What was picked: the media type ("public.image" or "public.movie") and the image as taken, the
// edited image when editing was allowed, or the movie's file address.
struct PickedMedia {
  std::string mediaType;
  std::optional<Image> originalImage;
  std::optional<Image> editedImage;
  std::optional<foundation::URL> mediaURL;
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const PickedMedia&) {}
  virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

}  // namespace platform::ui
