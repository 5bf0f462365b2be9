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

  // The light look draws the light strip; the dark one takes the bars' tint (or the platform's bar).
  void setLook(bool light, const std::optional<platform::graphics::Color>& darkTint);
  bool drawsLightStrip() const { return lightStrip_; }
  void drawRect(const platform::ui::Rect& rect) override;

 private:
  bool lightStrip_ = false;
};

}  // namespace veltrin
