#include "platform/ui/ImagePickerController.h"

namespace platform::ui {

ImagePickerController::ImagePickerController() = default;

std::set<int>& ImagePickerController::availableSources() {
  static std::set<int> sources{PhotoLibrary, SavedPhotosAlbum};
  return sources;
}

bool ImagePickerController::isSourceTypeAvailable(int sourceType) { return availableSources().count(sourceType) != 0; }

void ImagePickerController::setSourceTypeAvailable(int sourceType, bool available) {
  if (available)
    availableSources().insert(sourceType);
  else
    availableSources().erase(sourceType);
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(int sourceType) {
  if (!isSourceTypeAvailable(sourceType)) return {};
  return {kMediaTypeImage, kMediaTypeMovie};
}

bool ImagePickerController::setSourceType(int sourceType) {
  if (!isSourceTypeAvailable(sourceType)) return false;
  sourceType_ = sourceType;
  return true;
}

void ImagePickerController::pickImage(const Image& image, const std::optional<Image>& edited) {
  PickedMedia media;
  media.mediaType = kMediaTypeImage;
  media.originalImage = image;
  if (allowsEditing_) media.editedImage = edited ? *edited : image;
  auto keep = sharedAs<ImagePickerController>();
  if (auto delegate = pickerDelegate_.lock()) delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, media);
}

void ImagePickerController::pickMovie(const foundation::URL& fileURL) {
  PickedMedia media;
  media.mediaType = kMediaTypeMovie;
  media.mediaURL = fileURL;
  auto keep = sharedAs<ImagePickerController>();
  if (auto delegate = pickerDelegate_.lock()) delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, media);
}

void ImagePickerController::cancel() {
  auto keep = sharedAs<ImagePickerController>();
  if (auto delegate = pickerDelegate_.lock()) delegate->imagePickerControllerDidCancel(*this);
}

namespace {
ImagePickerController::Presenter& imagePickerControllerPresenter() {
  static ImagePickerController::Presenter presenter;
  return presenter;
}
}  // namespace

void ImagePickerController::setPresenter(Presenter presenter) { imagePickerControllerPresenter() = std::move(presenter); }

void ImagePickerController::viewDidAppear(bool animated) {
  NavigationController::viewDidAppear(animated);
  if (auto& presenter = imagePickerControllerPresenter()) presenter(sharedAs<ImagePickerController>());
}

}  // namespace platform::ui
