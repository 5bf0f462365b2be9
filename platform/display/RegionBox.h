#pragma once
// Holds one engine's widget (a web page, a map) and shows it only inside a few rectangles of the box, the
// parts that nothing drawn over it covers: the page draws once into each part, so it shows above, below
// and beside a sheet lying over its middle. The box's own size and place come from its parent; the widget
// keeps its view's full size inside it, so what shows stays where the view puts it.
//
// Only drawing follows the parts: the toolkit hands the pointer to a child wherever the box's bounds
// reach, so what lies over the page in between takes it there itself (see CoverInput).
//
// The toolkit's focus walk never enters the box nor leaves it: a page's fields are walked by the page, and
// the window picks the page that takes the keyboard (KeyboardRouter). The walk reaches the box while its
// child holds the keyboard only when the page's own walk ran off its end (the engine then hands the walk to
// the toolkit, which would move the keyboard into the engine's hidden helpers or out of a sheet): the
// keyboard stays, and the box's owner is told, so that the window's walk goes on from the page.
#include <functional>
#include <vector>

#include "platform/graphics/Rect.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::display {

class RegionBox {
 public:
  // Told the child whose own focus walk ran off its end, and whether that walk went backwards.
  using WalkedOff = std::function<void(GtkWidget* child, bool backwards)>;
  // A new, empty box (floating, as the toolkit's widgets are).
  static GtkWidget* create(WalkedOff walkedOff = {});
  // Where the child lies in the box and the parts of the box where it shows, in the box's whole pixels.
  static void setPlace(GtkWidget* box, const graphics::Rect& child, const std::vector<graphics::Rect>& parts);
  static std::vector<graphics::Rect> parts(GtkWidget* box);
};

}  // namespace platform::display
