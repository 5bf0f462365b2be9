#pragma once
// The message screens' toolbar. Tinted in the dark look; in the light look it has no tint and draws a
// light strip of its own, on which the grey title and the light-look icons read.
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/Toolbar.h"

namespace veltrin {

class MessageToolBar : public platform::ui::Toolbar {
 public:
  explicit MessageToolBar(const platform::ui::Rect& frame);

  // A tint (the dark look) or none (the light look).
  void setBarTint(const std::optional<platform::graphics::Color>& tint);
  bool drawsLightStrip() const { return lightStrip_; }
  void drawRect(const platform::ui::Rect& rect) override;

 private:
  bool lightStrip_ = false;
};

}  // namespace veltrin
