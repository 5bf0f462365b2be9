#pragma once
// A see-through widget over the engines' widgets that takes the pointer only where drawn views lie over
// one of them (a sheet over a page's middle), so that a tap there reaches the drawn screen and not the page
// beneath: the toolkit hands the pointer to a page wherever its box reaches, whatever parts of it show. It
// fills its parent as the drawing does and draws nothing; whoever owns the drawing gives it the drawing's
// own pointer handling.
#include <vector>

#include "platform/graphics/Rect.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::display {

class CoverInput {
 public:
  // A new cover that takes nothing yet (floating, as the toolkit's widgets are).
  static GtkWidget* create();
  // Where it takes the pointer, in its own pixels.
  static void setCovered(GtkWidget* cover, const std::vector<graphics::Rect>& covered);
  static std::vector<graphics::Rect> covered(GtkWidget* cover);
};

}  // namespace platform::display
