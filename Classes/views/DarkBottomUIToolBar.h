#pragma once
// A see-through toolbar drawn as the bottom strip image across its whole frame.
#include "platform/ui/Toolbar.h"

namespace veltrin {

class DarkBottomUIToolBar : public platform::ui::Toolbar {
 public:
  static constexpr const char* kBackgroundImage = "bottomstrip.png";

  DarkBottomUIToolBar();
  explicit DarkBottomUIToolBar(const platform::ui::Rect& frame);

  void drawRect(const platform::ui::Rect& rect) override;

 private:
  void setUp();
};

}  // namespace veltrin
