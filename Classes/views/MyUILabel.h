#pragma once
// A label that places its text at the top, middle or bottom of its frame instead of centring it.
#include "platform/ui/Label.h"

namespace veltrin {

class MyUILabel : public platform::ui::Label {
 public:
  enum VerticalAlignment : int { Top = 0, Middle = 1, Bottom = 2 };

  MyUILabel();
  explicit MyUILabel(const platform::ui::Rect& frame);

  int verticalAlignment() const { return _verticalAlignment; }
  // Any value other than the three draws in the whole bounds.
  void setVerticalAlignment(int alignment);

  platform::ui::Rect textRectForBounds(const platform::ui::Rect& bounds, int lines) const override;
  void drawTextInRect(const platform::ui::Rect& rect) override;

 private:
  int _verticalAlignment = Top;
};

}  // namespace veltrin
