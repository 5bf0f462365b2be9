#pragma once
// The photo viewer the application's link routing presents as a form sheet: "Photo" with the Action
// item on the left (its sheet only saves) and "Close" on the right.
#include <memory>

#include "PhotoPreviewController.h"

namespace veltrin {

class MiddleImagePreviewer : public PhotoPreviewController {
 public:
  static constexpr const char* kInterfaceFile = "MiddleImagePreviewer";

  explicit MiddleImagePreviewer(std::string interfaceFile = kInterfaceFile);

  // The opener (the application delegate), kept and never sent anything.
  void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }
  void* delegate() const { return delegate_.lock().get(); }
  const std::shared_ptr<platform::ui::BarButtonItem>& actionItem() const { return actionItem_; }
  const std::shared_ptr<platform::ui::BarButtonItem>& closeItem() const { return closeItem_; }

  void dismissView();
  void viewDidLoad() override;

 protected:
  std::shared_ptr<platform::ui::BarButtonItem> sheetAnchor() override { return actionItem_; }

 private:
  std::weak_ptr<void> delegate_;
  std::shared_ptr<platform::ui::BarButtonItem> actionItem_;
  std::shared_ptr<platform::ui::BarButtonItem> closeItem_;
};

}  // namespace veltrin
