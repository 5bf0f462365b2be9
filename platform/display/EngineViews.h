#pragma once
// Keeps the engines' own widgets (web pages, maps) over the drawn screen: each frame, every web view that
// shows on a visible window gets its page's widget placed at its frame, scaled as the screen is; the
// others are hidden. Widgets sit in a GtkOverlay above the drawing area, so input at them goes to the
// engine and everywhere else to the drawn views.
//
// A widget shows only where its view does: each sits in a box (RegionBox) that draws it only inside its
// view's frame less what hides the view on screen (ancestors that clip to their bounds, and every view
// drawn after it that lies over it: a table sliding up over a pane, a toolbar along its foot, a sheet over
// its middle). The page keeps its full size inside the box, so what shows stays where the view puts it.
// Where a drawn view lies over a page, the pointer goes to the drawn screen through a cover above the
// pages (CoverInput).
#include <memory>
#include <vector>

#include "platform/display/DrawingKit.h"
#include "platform/display/RegionBox.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::display {

class MapPane;

class EngineViews {
 public:
  // `walkedOff` hears of a page whose own focus walk ran off its end (see RegionBox).
  explicit EngineViews(GtkWidget* overlay, RegionBox::WalkedOff walkedOff = {});
  ~EngineViews();
  EngineViews(const EngineViews&) = delete;
  EngineViews& operator=(const EngineViews&) = delete;

  // Places the widgets for a screen drawn at `scale` pixels per point from (`originX`, `originY`).
  void place(double scale, double originX, double originY);
  // The widget above the pages that takes the pointer where drawn views lie over them: its owner gives it
  // the drawn screen's pointer handling. It fills the overlay, as the drawing does.
  GtkWidget* coverInput() const;
  // The widgets shown now (tests).
  std::size_t shownCount() const;
  // The box an engine's widget shows in now, in the overlay's pixels; empty when it does not (tests).
  Rect shownArea(GtkWidget* widget) const;
  // The parts of that box where the widget shows, in the overlay's pixels (tests).
  std::vector<Rect> shownParts(GtkWidget* widget) const;
  // The map of a map view on screen, null when it has none (tests).
  MapPane* mapFor(const void* mapView) const;

 private:
  struct Placed {
    GtkWidget* widget;  // referenced
    GtkWidget* box;     // the RegionBox holding it, a child of the overlay
  };
  void release(const Placed& placed);

  GtkWidget* overlay_;
  GtkWidget* cover_;  // referenced
  RegionBox::WalkedOff walkedOff_;
  std::vector<Placed> placed_;
  std::vector<std::unique_ptr<MapPane>> maps_;
};

}  // namespace platform::display
