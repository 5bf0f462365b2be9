/*
 * Shows one photo in a zooming scroll view and lets the user save it. The image address has to be
 * set before the view loads, because loadView starts the spinner and the download at once. The
 * answer arrives in showImage, which keeps the image, fits it and tags its view so that later
 * zooming can find it. The action sheet saves with its first button and leaves the others to the
 * subclass. The closures given to the download, the timer and the bar button hold weak pointers,
 * so none of them keeps a closed viewer alive.
 */
#include "PhotoPreviewController.h"

#include <algorithm>

#include "Classes/store/ModelAppServices.h"
#include "FullSizeImageAddress.h"
#include "ImageDownload.h"
#include "MediaAppServices.h"
#include "MediaScreenRules.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/ScrollView.h"

namespace veltrin {

using namespace platform::ui;
using platform::foundation::Timer;
using platform::graphics::Image;

namespace {

// The photo lies on the status page's ground of the look (rgb 26 dark, 245 light), opaque in every
// container, so nothing of the screen it opened from shows around it.
Color viewerGround() {
  // Color takes fractions, so theme 0 gives 26 / 255, about 0.10, and every other theme gives 245
  // / 255, about 0.96.
  const double grey = (ModelAppServices::current().theTheme() == 0 ? 26 : 245) / 255.0;
  return Color(grey, grey, grey);
}

// Both viewers' interface files: the zooming area and the spinner in its middle, on the look's ground.
InterfaceFile::Objects buildInterface(Responder* owner) {
  auto* controller = dynamic_cast<PhotoPreviewController*>(owner);
  // An owner of another class gets no view and no outlets from this builder.
  if (!controller) return {};
  auto view = std::make_shared<View>(Rect(0, 0, PhotoPreviewController::kFrameWidth, PhotoPreviewController::kFrameHeight));
  view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  view->setBackgroundColor(viewerGround());
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, PhotoPreviewController::kFrameWidth, PhotoPreviewController::kFrameHeight));
  scroll->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  scroll->setMaximumZoomScale(4.0);
  scroll->setMinimumZoomScale(1.0);
  // The controller owns the scroll view through its outlet, so the way back has to be weak or the
  // two would keep each other alive.
  if (auto self = controller->sharedAs<PhotoPreviewController>()) scroll->setDelegate(std::weak_ptr<ScrollViewDelegate>(self));
  view->addSubview(scroll);
  // Centred in the 540 by 576 frame: (540 - 37) / 2 is 251.5 and (576 - 37) / 2 is 269.5, each
  // rounded up.
  auto spinner = std::make_shared<ActivityIndicator>(Rect(252, 270, 37, 37), ActivityIndicator::Gray);
  view->addSubview(spinner);
  controller->imageScrollView = scroll;
  controller->loading = spinner;
  controller->setView(view);
  return {};
}

// Both names share one builder, so a change to the layout reaches both viewers.
const InterfaceFile::Registration kImageView("ImageView", buildInterface);
const InterfaceFile::Registration kMiddleImagePreviewer("MiddleImagePreviewer", buildInterface);

}  // namespace

PhotoPreviewController::PhotoPreviewController(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {}

// The sheet is shared and may outlive the viewer, so it must stop reporting here; the timer has
// nothing left to hide.
PhotoPreviewController::~PhotoPreviewController() {
  if (actionSheet_) actionSheet_->setDelegate({});
  if (noticeTimer_) noticeTimer_->invalidate();
}

std::shared_ptr<BarButtonItem> PhotoPreviewController::makeActionItem() {
  auto item = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Action);
  std::weak_ptr<PhotoPreviewController> weak = sharedAs<PhotoPreviewController>();
  item->setAction(weak, [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->promptAction();
  });
  return item;
}

void PhotoPreviewController::loadView() {
  // The outlets are empty until the base class has loaded the interface, so this call has to come
  // before the spinner is used.
  ViewController::loadView();
  if (loading) loading->startAnimating();
  loadImage();
}

void PhotoPreviewController::loadImage() {
  FullSizeImageAddress::Rewrite rewrite = FullSizeImageAddress::forAddress(imageURL_);
  // An avatar's rewritten address also replaces imageURL_. For any other photo imageURL_ keeps
  // what it was given, and only downloadAddress_ holds the rewritten form.
  if (rewrite.isAvatar) imageURL_ = rewrite.download;
  downloadAddress_ = rewrite.download;
  // The download's thread holds no viewer: the answer finds it on the main thread, if it is still there.
  std::weak_ptr<PhotoPreviewController> weak = sharedAs<PhotoPreviewController>();
  ImageDownload::start(downloadAddress_, [weak](const Image& image) {
    if (auto self = weak.lock()) self->showImage(image);
  });
}

void PhotoPreviewController::showImage(const Image& image) {
  theImage_ = image;
  loaded_ = true;
  // The view may have been unloaded while the download ran. The image is still kept in theImage_,
  // but there is nothing to show it in.
  if (!imageScrollView) {
    if (loading) loading->stopAnimating();
    return;
  }
  auto imageView = std::make_shared<TapDetectingImageView>(image);
  imageView->setDelegate(std::weak_ptr<TapDetectingImageViewDelegate>(sharedAs<PhotoPreviewController>()));
  imageView->setTag(kImageViewTag);
  imageScrollView->setContentSize(imageView->frame().size);
  imageScrollView->addSubview(imageView);
  // A null image counts as width 0 and so takes the path for narrow images below.
  double width = image.isNull() ? 0 : image.size().width;
  // A wide image is fitted by zooming out: 1080 points in a 540 point scroll view give a scale of
  // 0.5. The scale is worked out before the image view's frame is replaced below, and the minimum,
  // 1.0 until now, is lowered before the zoom scale is set to it.
  if (width > kWideImage) {
    double scale = imageScrollView->frame().size.width / imageView->frame().size.width;
    imageScrollView->setMinimumZoomScale(scale);
    imageScrollView->setZoomScale(scale);
  }
  imageView->setContentMode(View::ContentMode::ScaleAspectFit);
  imageView->setFrame(Rect(0, 0, kFrameWidth, kFrameHeight));
  // An image of up to 540 points, that width included, is centred at its own size instead of being
  // scaled, and the content is set to exactly one frame.
  if (width <= kWideImage) {
    imageScrollView->setContentSize(Size{kFrameWidth, kFrameHeight});
    imageView->setContentMode(View::ContentMode::Center);
  }
  if (loading) loading->stopAnimating();
}

std::shared_ptr<View> PhotoPreviewController::viewForZoomingInScrollView(ScrollView& scrollView) {
  // Until showImage has added the tagged view there is no image to zoom.
  return scrollView.viewWithTag(kImageViewTag);
}

void PhotoPreviewController::scrollViewDidEndZooming(ScrollView& scrollView, View*, double scale) {
  // Nudging the scale redraws the image sharp at its new size. The scroll view may report the nudge's
  // own end of zooming: that one is not nudged again.
  if (nudging_) return;
  // Ending a zoom at 2.0 sets 2.01 and then 2.0 again. The flag has to cover both calls, since
  // either may report back here.
  nudging_ = true;
  scrollView.setZoomScale(scale + kZoomNudge, false);
  scrollView.setZoomScale(scale, false);
  nudging_ = false;
}

// The visible area shrinks as the scale grows. At scale 1.5 a 540 by 576 frame shows 360 by 384,
// and around the centre (270, 288) that area starts at (90, 96).
Rect PhotoPreviewController::zoomRectForScale(double scale, Point center) const {
  Size frame = imageScrollView ? imageScrollView->frame().size : Size{kFrameWidth, kFrameHeight};
  double height = frame.height / scale;
  double width = frame.width / scale;
  return Rect(center.x - width / 2, center.y - height / 2, width, height);
}

// The factor multiplies the current scale, so a double tap at 1.0 asks for 1.5, and a two-finger
// tap, using the inverse factor, asks for 1.0 again.
void PhotoPreviewController::zoomBy(double factor, Point center) {
  if (!imageScrollView) return;
  double scale = imageScrollView->zoomScale() * factor;
  imageScrollView->zoomToRect(zoomRectForScale(scale, center), true);
}

void PhotoPreviewController::tapDetectingImageViewGotDoubleTapAtPoint(TapDetectingImageView&, Point point) {
  zoomBy(kZoomStep, point);
}

void PhotoPreviewController::tapDetectingImageViewGotTwoFingerTapAtPoint(TapDetectingImageView&, Point point) {
  zoomBy(1 / kZoomStep, point);
}

void PhotoPreviewController::closeSheet(bool animated) {
  // Index -1 stands for no button; should the sheet report it, actionSheetClickedButtonAtIndex
  // ignores it, so closing by code never saves or chooses anything.
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, animated);
}

void PhotoPreviewController::promptAction() {
  // A sheet still on screen is closed first, because actionSheet_ can follow only one.
  closeSheet(true);
  std::vector<std::string> buttons = {"Save to Library"};
  for (const std::string& more : moreSheetButtons()) buttons.push_back(more);
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(sharedAs<PhotoPreviewController>()),
                                             "Cancel", "", buttons);
  actionSheet_ = sheet;
  sheet->showFromBarButtonItem(sheetAnchor(), true);
}

void PhotoPreviewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
  // Cancel is ruled out before the index is read as a choice. The index goes on to the subclass
  // unchanged, so its first own button arrives as 1, not 0.
  if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0) return;
  if (buttonIndex == 0) {
    if (!theImage_.isNull()) saveToLibrary();
    return;
  }
  sheetButtonChosen(buttonIndex);
}

void PhotoPreviewController::saveToLibrary() {
  if (theImage_.isNull()) return;
  SavedPhotosAlbum::writeImage(theImage_);
  MediaAppServices* app = MediaAppServices::getDelegate();
  if (!app) return;
  app->showNotification("Photo Saved", *view());
  std::weak_ptr<PhotoPreviewController> weak = sharedAs<PhotoPreviewController>();
  // A second save within the second drops the first timer, so the new notice gets its full time
  // instead of being hidden early.
  if (noticeTimer_) noticeTimer_->invalidate();
  noticeTimer_ = Timer::schedule(kNoticeSeconds, false, [weak](Timer&) {
    if (auto self = weak.lock()) self->dismissError();
  });
}

void PhotoPreviewController::dismissError() {
  if (MediaAppServices* app = MediaAppServices::getDelegate()) app->hideNotification(*view());
}

void PhotoPreviewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // The screen is already going away, so the sheet closes without an animation of its own.
  if (actionSheet_) closeSheet(false);
}

// Only the outlets are let go. Loading the view again starts a new download, whose answer fills
// the new scroll view.
void PhotoPreviewController::viewDidUnload() {
  imageScrollView.reset();
  loading.reset();
}

void PhotoPreviewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  MediaScreenRules::purgeImageCache();
}

bool PhotoPreviewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return MediaScreenRules::allowsOrientation(orientation);
}

void PhotoPreviewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  // The sheet is anchored to a bar item whose place can change with the rotation, so it is closed
  // rather than moved.
  closeSheet(true);
  MediaScreenRules::recordOrientation(orientation);
}

}  // namespace veltrin
