#pragma once
// A scroll view that passes taps on its content to the view or controller behind it.
#include "platform/ui/ScrollView.h"

namespace veltrin {

class MyUIScrollView : public platform::ui::ScrollView {
 public:
  using ScrollView::ScrollView;

  void touchesEnded(const std::vector<platform::ui::Touch>& touches, const platform::ui::Event& event) override;
};

}  // namespace veltrin
