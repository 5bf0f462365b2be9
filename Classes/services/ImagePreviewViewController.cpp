#include "ImagePreviewViewController.h"

#include "Classes/store/ModelAppServices.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

namespace {

// The status page's background in the dark look, rgb(26,26,26).
const platform::ui::Color kDarkGround = platform::ui::Color(26 / 255.0, 26 / 255.0, 26 / 255.0);

}  // namespace

ImagePreviewViewController::ImagePreviewViewController(std::string interfaceFile)
    : PhotoPreviewController(std::move(interfaceFile)) {}

void ImagePreviewViewController::viewDidLoad() {
  navigationItem()->setTitle("Photo");
  // In its popover the dark look shows the photo on the status page's ground, not on what lies below.
  if (ModelAppServices::current().theTheme() == 0) view()->setBackgroundColor(kDarkGround);
  actionItem_ = makeActionItem();
  navigationItem()->setRightBarButtonItem(actionItem_);
}

void ImagePreviewViewController::sheetButtonChosen(int buttonIndex) {
  if (buttonIndex == 1) emailPhoto();
}

void ImagePreviewViewController::emailPhoto() {
  if (auto d = delegate_.lock()) d->emailPhoto(theImage());
}

}  // namespace veltrin
