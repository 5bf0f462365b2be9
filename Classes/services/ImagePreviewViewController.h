#pragma once
// The photo viewer opened by the timelines, lists, search, profiles and the tweet detail: "Photo" with
// the Action item on the right, whose sheet saves the photo or asks the opener to mail it.
#include <memory>

#include "PhotoPreviewController.h"

namespace veltrin {

// The opener of an ImagePreviewViewController builds and shows the mail itself.
class ImagePreviewDelegate {
 public:
  virtual ~ImagePreviewDelegate() = default;
  // `image` is null when the photo did not load.
  virtual void emailPhoto(const platform::graphics::Image& image) = 0;
};

class ImagePreviewViewController : public PhotoPreviewController {
 public:
  static constexpr const char* kInterfaceFile = "ImageView";

  explicit ImagePreviewViewController(std::string interfaceFile = kInterfaceFile);

  void setDelegate(std::weak_ptr<ImagePreviewDelegate> delegate) { delegate_ = std::move(delegate); }
  ImagePreviewDelegate* delegate() const { return delegate_.lock().get(); }
  const std::shared_ptr<platform::ui::BarButtonItem>& actionItem() const { return actionItem_; }

  void emailPhoto();
  void viewDidLoad() override;

 protected:
  std::vector<std::string> moreSheetButtons() const override { return {"Email Image"}; }
  std::shared_ptr<platform::ui::BarButtonItem> sheetAnchor() override { return actionItem_; }
  void sheetButtonChosen(int buttonIndex) override;

 private:
  std::weak_ptr<ImagePreviewDelegate> delegate_;
  std::shared_ptr<platform::ui::BarButtonItem> actionItem_;
};

}  // namespace veltrin
