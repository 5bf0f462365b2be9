#pragma once
// Which texts a drawing sets where, for the checks that read a drawn screen text by text. While a record is
// open on a thread, it watches the display lists replayed there (a view's own drawing, and what the
// display's painters draw: bar titles, bar buttons, search bars) and notes every text they draw with the
// transform from its space to the device's, in the order drawn; the texts it is asked to it takes out of
// the lists, so that their ink reads as the difference from the whole picture.
#include <functional>
#include <optional>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/DrawCommand.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin::gallery {

class DrawnTexts : platform::graphics::GraphicsContext::ReplayObserver {
 public:
  using DrawCommand = platform::graphics::DrawCommand;
  struct Text {
    DrawCommand command;                          // the DrawText entry as drawn
    platform::graphics::AffineTransform toDevice;  // from its space to the device's
  };

  // Opens a record on this thread (until it goes); the texts `leavesOut` picks are noted, not drawn.
  explicit DrawnTexts(std::function<bool(const DrawCommand&)> leavesOut = {});
  ~DrawnTexts() override;
  DrawnTexts(const DrawnTexts&) = delete;
  DrawnTexts& operator=(const DrawnTexts&) = delete;

  const std::vector<Text>& texts() const { return texts_; }

 private:
  std::optional<std::vector<DrawCommand>> replaying(const std::vector<DrawCommand>& commands, cairo_t* cr) override;

  platform::graphics::GraphicsContext::ReplayObserver* outer_;
  std::function<bool(const DrawCommand&)> leavesOut_;
  std::vector<Text> texts_;
};

}  // namespace veltrin::gallery
