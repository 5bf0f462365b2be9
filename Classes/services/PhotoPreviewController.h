#pragma once
// What the two photo viewers share: the full-size address of a photo page or avatar, the download on a
// thread of its own, the fitted image in a zooming scroll view (double tap zooms in, a two-finger tap
// out), and saving to the saved-photos album. The viewer is kept alive by its download until the image
// (or the failure) has reached it on the main thread.
#include <memory>
#include <string>
#include <vector>

#include "TapDetectingImageView.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class ActionSheet;
class ActivityIndicator;
class BarButtonItem;
class ScrollView;
}  // namespace platform::ui

namespace veltrin {

class PhotoPreviewController : public platform::ui::ViewController,
                               public platform::ui::ScrollViewDelegate,
                               public TapDetectingImageViewDelegate,
                               public platform::ui::MailComposeViewControllerDelegate,
                               public platform::ui::ActionSheetDelegate {
 public:
  static constexpr double kWideImage = 540;  // wider than this: fitted by zoom scale
  static constexpr double kFrameWidth = 540;
  static constexpr double kFrameHeight = 576;
  static constexpr double kZoomStep = 1.5;
  static constexpr double kZoomNudge = 0.01;
  static constexpr int kImageViewTag = 100;
  static constexpr double kNoticeSeconds = 1.0;

  ~PhotoPreviewController() override;

  const std::string& imageURL() const { return imageURL_; }
  void setImageURL(std::string url) { imageURL_ = std::move(url); }
  const platform::graphics::Image& theImage() const { return theImage_; }
  bool hasLoaded() const { return loaded_; }
  const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }

  // Outlets, connected by the interface file.
  std::shared_ptr<platform::ui::ScrollView> imageScrollView;
  std::shared_ptr<platform::ui::ActivityIndicator> loading;

  void promptAction();
  void saveToLibrary();
  void dismissError();
  platform::ui::Rect zoomRectForScale(double scale, platform::ui::Point center) const;
  // The address that is downloaded (set when the load starts).
  const std::string& downloadAddress() const { return downloadAddress_; }

  // --- View controller
  void loadView() override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

  // --- Scroll view, taps and sheet
  std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndZooming(platform::ui::ScrollView& scrollView, platform::ui::View* view, double scale) override;
  void tapDetectingImageViewGotDoubleTapAtPoint(TapDetectingImageView& view, platform::ui::Point point) override;
  void tapDetectingImageViewGotTwoFingerTapAtPoint(TapDetectingImageView& view, platform::ui::Point point) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;

 protected:
  explicit PhotoPreviewController(std::string interfaceFile);
  // The buttons of the sheet after "Save to Library" (index 0), and the item it is shown from.
  virtual std::vector<std::string> moreSheetButtons() const { return {}; }
  virtual std::shared_ptr<platform::ui::BarButtonItem> sheetAnchor() = 0;
  // A button after "Save to Library" was chosen.
  virtual void sheetButtonChosen(int /*buttonIndex*/) {}
  // The system Action item that sends promptAction.
  std::shared_ptr<platform::ui::BarButtonItem> makeActionItem();

 private:
  void loadImage();
  void showImage(const platform::graphics::Image& image);
  void zoomBy(double factor, platform::ui::Point center);
  void closeSheet(bool animated);

  std::string imageURL_;
  std::string downloadAddress_;
  platform::graphics::Image theImage_;
  bool loaded_ = false;
  bool nudging_ = false;
  std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
  std::shared_ptr<platform::foundation::Timer> noticeTimer_;
};

}  // namespace veltrin
