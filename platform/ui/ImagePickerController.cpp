/*
 * Runs a picker screen that hands the choosing to a presenter callback and passes the outcome to a
 * weakly held delegate. Appearing, or a tap on the button, calls chooseAgain, which marks the
 * picker as choosing and calls the presenter. The round ends with pickImage, pickMovie or cancel,
 * which clear the mark and then tell the delegate. showState redraws the title, status and button
 * from the fields, so it has to follow a change to them. The presenter and the set of available
 * sources are shared by all pickers.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform::ui {

namespace {
const char* titleForSource(int sourceType) {
  switch (sourceType) {
    case ImagePickerController::Camera:
      return "Camera";
    case ImagePickerController::SavedPhotosAlbum:
      return "Saved Photos";
    default:
      return "Photos";
  }
}
}  // namespace

ImagePickerController::ImagePickerController() : NavigationController(std::make_shared<ViewController>()) {
  // The pictures themselves are chosen in the desktop's picker; this screen says so and offers it again.
  auto screen = std::make_shared<View>(Rect(0, 0, 320, 196));
  screen->setBackgroundColor(Color::white());
  statusLabel_ = std::make_shared<Label>(Rect(20, 20, 280, 60));
  statusLabel_->setNumberOfLines(0);
  statusLabel_->setTextAlignment(TextAlignment::Center);
  statusLabel_->setTextColor(Color(0.3, 0.3, 0.3));
  statusLabel_->setBackgroundColor(Color::clear());
  statusLabel_->setAutoresizingMask(View::FlexibleWidth);
  screen->addSubview(statusLabel_);
  chooseButton_ = std::make_shared<Button>(Rect(50, 100, 220, 44), Button::Type::RoundedRect);
  chooseButton_->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
  screen->addSubview(chooseButton_);
  // The root controller made in the initializer is the top one here, so the screen becomes its
  // view.
  topViewController()->setView(screen);
  setContentSizeForViewInPopover(Size{320, 240});
  showState();
}

// Built on first use; the camera is absent until setSourceTypeAvailable adds it.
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
  // A refused source leaves the current one and the screen as they were.
  if (!isSourceTypeAvailable(sourceType)) return false;
  sourceType_ = sourceType;
  showState();
  return true;
}

void ImagePickerController::pickImage(const Image& image, const std::optional<Image>& edited) {
  PickedMedia media;
  media.mediaType = kMediaTypeImage;
  media.originalImage = image;
  // With editing allowed and no edited picture given, the original stands in, so the delegate
  // finds editedImage set. Without editing, a given edit is dropped.
  if (allowsEditing_) media.editedImage = edited ? *edited : image;
  // Keeps the picker alive through the delegate call, which may release it.
  auto keep = sharedAs<ImagePickerController>();
  answered();
  if (auto delegate = pickerDelegate_.lock()) delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, media);
}

void ImagePickerController::pickMovie(const foundation::URL& fileURL) {
  PickedMedia media;
  media.mediaType = kMediaTypeMovie;
  media.mediaURL = fileURL;
  auto keep = sharedAs<ImagePickerController>();
  answered();
  if (auto delegate = pickerDelegate_.lock()) delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, media);
}

void ImagePickerController::cancel() {
  auto keep = sharedAs<ImagePickerController>();
  answered();
  if (auto delegate = pickerDelegate_.lock()) delegate->imagePickerControllerDidCancel(*this);
}

namespace {
ImagePickerController::Presenter& imagePickerControllerPresenter() {
  static ImagePickerController::Presenter presenter;
  return presenter;
}
}  // namespace

void ImagePickerController::setPresenter(Presenter presenter) { imagePickerControllerPresenter() = std::move(presenter); }

void ImagePickerController::viewWillAppear(bool animated) {
  NavigationController::viewWillAppear(animated);
  // The action needs a weak pointer to this picker, which cannot be had in the constructor, so the
  // wiring waits until here. The flag keeps a later appearance from adding the action again, which
  // would run it twice per tap.
  if (!buttonWired_) {
    buttonWired_ = true;
    std::weak_ptr<ImagePickerController> weak = sharedAs<ImagePickerController>();
    // The picker owns the button, so a strong pointer in the button's action would make a cycle.
    chooseButton_->addTarget(weak, [weak](Control&) {
      if (auto picker = weak.lock()) picker->chooseAgain();
    }, Control::TouchUpInside);
  }
  showState();
}

void ImagePickerController::viewDidAppear(bool animated) {
  NavigationController::viewDidAppear(animated);
  chooseAgain();
}

void ImagePickerController::chooseAgain() {
  auto& presenter = imagePickerControllerPresenter();
  if (choosing_ || !presenter) return;
  // Set before the presenter runs: one that answers at once clears the mark through answered(),
  // and setting it afterwards would leave the button disabled.
  choosing_ = true;
  showState();
  presenter(sharedAs<ImagePickerController>());
}

void ImagePickerController::answered() {
  choosing_ = false;
  showState();
}

void ImagePickerController::showState() {
  topViewController()->setTitle(titleForSource(sourceType_));
  statusLabel_->setText(choosing_ ? kChoosingText : "");
  bool movies = std::find(mediaTypes_.begin(), mediaTypes_.end(), kMediaTypeMovie) != mediaTypes_.end();
  chooseButton_->setTitle(movies ? "Choose a Photo or Video" : "Choose a Photo", Control::Normal);
  chooseButton_->setEnabled(!choosing_);
}

}  // namespace platform::ui
