/*
 * Adds the Action item and the mail choice to the shared photo preview.
 */
#include "ImagePreviewViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

ImagePreviewViewController::ImagePreviewViewController(std::string interfaceFile)
    : PhotoPreviewController(std::move(interfaceFile)) {}

void ImagePreviewViewController::viewDidLoad() {
  navigationItem()->setTitle("Photo");
  // Kept as a member because sheetAnchor() hands it out later.
  actionItem_ = makeActionItem();
  navigationItem()->setRightBarButtonItem(actionItem_);
}

void ImagePreviewViewController::sheetButtonChosen(int buttonIndex) {
  if (buttonIndex == 1) emailPhoto();
}

// Does nothing once the opener is gone, since the delegate is held weakly.
void ImagePreviewViewController::emailPhoto() {
  if (auto d = delegate_.lock()) d->emailPhoto(theImage());
}

}  // namespace veltrin
