#pragma once
// Holds one engine's widget (a web page, a map) and shows it only inside a few rectangles of the box, the
// parts that nothing drawn over it covers: the page draws once into each part, so it shows above, below
// and beside a sheet lying over its middle. The box's own size and place come from its parent; the widget
// keeps its view's full size inside it, so what shows stays where the view puts it.
//
// Only drawing follows the parts: the toolkit hands the pointer to a child wherever the box's bounds
// reach, so what lies over the page in between takes it there itself (see CoverInput).
#include <vector>

#include "platform/graphics/Rect.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::display {

class RegionBox {
 public:
  // A new, empty box (floating, as the toolkit's widgets are).
  static GtkWidget* create();
  // Where the child lies in the box and the parts of the box where it shows, in the box's whole pixels.
  static void setPlace(GtkWidget* box, const graphics::Rect& child, const std::vector<graphics::Rect>& parts);
  static std::vector<graphics::Rect> parts(GtkWidget* box);
};

}  // namespace platform::display
