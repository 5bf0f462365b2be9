#pragma once
// The shell's answer to what the mentions and favourites tabs ask of it.
#include "Classes/variants/VariantsAppServices.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class VariantsServices : public VariantsAppServices {
 public:
  explicit VariantsServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}
  TimelineList& mentions() override;
  TimelineList& favorites() override;
  void openComposer(platform::ui::ViewController& from, std::weak_ptr<ComposeViewDelegate> delegate) override;

 private:
  VeltrinHDAppDelegate& owner_;
};

}  // namespace veltrin
