#pragma once
// A plain view drawn as the dark linen image across its whole frame.
#include "platform/ui/View.h"

namespace veltrin {

class DarkUIView : public platform::ui::View {
 public:
  static constexpr const char* kBackgroundImage = "backLinenDark.png";

  DarkUIView();
  explicit DarkUIView(const platform::ui::Rect& frame);

  void drawRect(const platform::ui::Rect& rect) override;

 private:
  void setUp();
};

}  // namespace veltrin
