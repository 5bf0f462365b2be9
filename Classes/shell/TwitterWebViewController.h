#pragma once
// A screen that turns as the screen managing it does.
#include <memory>

#include "platform/ui/ViewController.h"

namespace veltrin {

class TwitterWebViewController : public platform::ui::ViewController {
 public:
  const std::shared_ptr<platform::ui::ViewController>& managingVc() const { return managingVc_; }
  void setManagingVc(std::shared_ptr<platform::ui::ViewController> managing) { managingVc_ = std::move(managing); }

  bool shouldAutorotateToInterfaceOrientation(int orientation) override;

 private:
  std::shared_ptr<platform::ui::ViewController> managingVc_;
};

}  // namespace veltrin
