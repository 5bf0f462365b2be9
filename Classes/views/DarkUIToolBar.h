#pragma once
// A toolbar drawn as the dark strip image across its whole frame.
#include "platform/ui/Toolbar.h"

namespace veltrin {

class DarkUIToolBar : public platform::ui::Toolbar {
 public:
  static constexpr const char* kBackgroundImage = "toolbarstrip.png";

  DarkUIToolBar();
  explicit DarkUIToolBar(const platform::ui::Rect& frame);

  void drawRect(const platform::ui::Rect& rect) override;

 private:
  void setUp();
};

}  // namespace veltrin
