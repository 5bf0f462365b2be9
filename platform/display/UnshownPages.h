#pragma once
// Where the screen shows a web view whose first page is still on its way (the sign-in sheet's, the browser's
// as it opens): a press there waits for the page (InputOrder), so that it reaches what the page draws there
// once it shows rather than the blank before it.
#include "platform/graphics/Point.h"

namespace platform::display {

class UnshownPages {
 public:
  // Whether a press at this screen point lands on such a web view. Where an alert is up, a press reaches
  // only the alert.
  static bool at(graphics::Point screen);
};

}  // namespace platform::display
