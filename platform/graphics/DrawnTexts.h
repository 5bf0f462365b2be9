#pragma once
// Which texts a drawing sets where, for the checks that read a drawn screen text by text. While a record is
// open on a thread, every text a display list draws there (a view's own drawing, and what the display's
// painters draw through the text engine: bar titles, bar buttons, search bars) is noted with the transform
// from its space to the device's, in the order drawn; the texts it is asked to may be left undrawn, so that
// their ink reads as the difference from the whole picture.
#include <functional>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/DrawCommand.h"

typedef struct _cairo cairo_t;

namespace platform::graphics {

class DrawnTexts {
 public:
  struct Text {
    DrawCommand command;       // the DrawText entry as drawn
    AffineTransform toDevice;  // from its space to the device's
  };

  // Opens a record on this thread (until it goes); the texts `leavesOut` picks are noted, not drawn.
  explicit DrawnTexts(std::function<bool(const DrawCommand&)> leavesOut = {});
  ~DrawnTexts();
  DrawnTexts(const DrawnTexts&) = delete;
  DrawnTexts& operator=(const DrawnTexts&) = delete;

  const std::vector<Text>& texts() const { return texts_; }

  // For the renderer, before it draws `command` with `cr`: notes it in the record open on this thread, if
  // any; false when it is one to leave out.
  static bool note(const DrawCommand& command, cairo_t* cr);

 private:
  DrawnTexts* outer_;
  std::function<bool(const DrawCommand&)> leavesOut_;
  std::vector<Text> texts_;
};

}  // namespace platform::graphics
