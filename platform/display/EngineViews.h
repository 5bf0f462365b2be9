#pragma once
// Keeps the engines' own widgets (web pages, maps) over the drawn screen: each frame, every web view that
// shows on a visible window gets its page's widget placed at its frame, scaled as the screen is; the
// others are hidden. Widgets sit in a GtkOverlay above the drawing area, so input at them goes to the
// engine and everywhere else to the drawn views.
#include <memory>
#include <vector>

#include "platform/display/DrawingKit.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::display {

class MapPane;

class EngineViews {
 public:
  explicit EngineViews(GtkWidget* overlay);
  ~EngineViews();
  EngineViews(const EngineViews&) = delete;
  EngineViews& operator=(const EngineViews&) = delete;

  // Places the widgets for a screen drawn at `scale` pixels per point from (`originX`, `originY`).
  void place(double scale, double originX, double originY);
  // The widgets shown now (tests).
  std::size_t shownCount() const;
  // The map of a map view on screen, null when it has none (tests).
  MapPane* mapFor(const void* mapView) const;

 private:
  GtkWidget* overlay_;
  std::vector<GtkWidget*> placed_;  // each holds a reference
  std::vector<std::unique_ptr<MapPane>> maps_;
};

}  // namespace platform::display
