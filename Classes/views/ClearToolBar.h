#pragma once
// A see-through toolbar drawn as the lower toolbar strip image across its whole frame.
#include "platform/ui/Toolbar.h"

namespace veltrin {

class ClearToolBar : public platform::ui::Toolbar {
 public:
  static constexpr const char* kBackgroundImage = "toolbarstripBottom.png";

  ClearToolBar();
  explicit ClearToolBar(const platform::ui::Rect& frame);

  void drawRect(const platform::ui::Rect& rect) override;

 private:
  void setUp();
};

}  // namespace veltrin
