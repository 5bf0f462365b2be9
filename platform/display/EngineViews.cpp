#include "platform/display/EngineViews.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/display/MapPane.h"
#include "platform/display/WebModule.h"
#include "platform/ui/MapView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace platform::display {

namespace {

struct Shown {
  GtkWidget* widget;
  Rect frame;             // in screen points
  std::size_t drawIndex;  // views drawn from here on lie above it
};

Rect screenFrame(ui::View& view, const ui::Window& window) {
  Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
  return inWindow.standardized().offsetBy(window.frame().minX(), window.frame().minY());
}

bool visible(const ui::View& view) {
  return !view.isHidden() && !view.layer().isHidden() && view.alpha() * view.layer().opacity() > 0.004;
}

// Whether the view paints anything of its own: a clear container lets what is below show through.
bool paints(const ui::View& view) {
  if (typeid(view) != typeid(ui::View) && typeid(view) != typeid(ui::Window)) return true;
  return view.backgroundColor().alpha() > 0 || view.backgroundColor().isPattern();
}

struct Walk {
  std::vector<Shown> shown;
  std::vector<std::shared_ptr<ui::MapView>> maps;
  std::vector<Rect> drawn;  // frames of the views that paint, in drawing order
};

void collect(ui::View& view, const ui::Window& window, Walk& walk) {
  if (!visible(view)) return;
  if (auto* web = dynamic_cast<ui::WebView*>(&view)) {
    if (GtkWidget* widget = WebModule::widgetOf(web->engine()))
      walk.shown.push_back({widget, screenFrame(view, window), walk.drawn.size()});
    return;
  }
  if (auto map = std::dynamic_pointer_cast<ui::MapView>(view.sharedAs<ui::View>())) {
    walk.maps.push_back(map);
    // Its pane's widget is filled in later; its pins are the map's markers.
    walk.shown.push_back({nullptr, screenFrame(view, window), walk.drawn.size()});
    return;
  }
  if (paints(view)) walk.drawn.push_back(screenFrame(view, window));
  for (const auto& sub : view.subviews()) collect(*sub, window, walk);
}

// A drawn view above the engine's (an alert, a sheet, a popover) must not be hidden under its widget:
// the widget steps aside and the drawn screen shows there instead.
bool covered(const Shown& item, const std::vector<Rect>& drawn) {
  for (std::size_t i = item.drawIndex; i < drawn.size(); ++i) {
    const Rect& r = drawn[i];
    bool overlaps = r.minX() < item.frame.maxX() && item.frame.minX() < r.maxX() && r.minY() < item.frame.maxY() &&
                    item.frame.minY() < r.maxY();
    if (overlaps) return true;
  }
  return false;
}

}  // namespace

EngineViews::EngineViews(GtkWidget* overlay) : overlay_(overlay) {}

EngineViews::~EngineViews() {
  maps_.clear();
  for (GtkWidget* widget : placed_) {
    if (gtk_widget_get_parent(widget) == overlay_) gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), widget);
    g_object_unref(widget);
  }
}

void EngineViews::place(double scale, double originX, double originY) {
  Walk walk;
  std::vector<ui::Window*> windows = ui::Window::allWindows();
  std::stable_sort(windows.begin(), windows.end(),
                   [](ui::Window* a, ui::Window* b) { return a->windowLevel() < b->windowLevel(); });
  for (ui::Window* window : windows) collect(*window, *window, walk);
  std::vector<Shown>& shown = walk.shown;
  const auto& maps = walk.maps;
  // Maps whose view is gone go; each map on screen gets its pane, brought up to date.
  maps_.erase(std::remove_if(maps_.begin(), maps_.end(), [](const auto& pane) { return !pane->alive(); }), maps_.end());
  std::size_t next = 0;
  for (Shown& item : shown) {
    if (item.widget) continue;
    const auto& view = maps[next++];
    MapPane* pane = mapFor(view.get());
    if (!pane) pane = maps_.emplace_back(std::make_unique<MapPane>(view)).get();
    pane->sync(scale);
    item.widget = pane->widget();
  }

  shown.erase(std::remove_if(shown.begin(), shown.end(), [&](const Shown& item) { return covered(item, walk.drawn); }),
              shown.end());
  for (const Shown& item : shown) {
    GtkWidget* widget = item.widget;
    if (std::find(placed_.begin(), placed_.end(), widget) == placed_.end()) {
      placed_.push_back(GTK_WIDGET(g_object_ref(widget)));
    }
    if (gtk_widget_get_parent(widget) != overlay_) {
      if (gtk_widget_get_parent(widget)) continue;  // someone else's
      gtk_widget_set_halign(widget, GTK_ALIGN_START);
      gtk_widget_set_valign(widget, GTK_ALIGN_START);
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), widget);
    }
    int x = int(std::lround(originX + item.frame.minX() * scale)), y = int(std::lround(originY + item.frame.minY() * scale));
    int width = std::max(1, int(std::lround(item.frame.width() * scale)));
    int height = std::max(1, int(std::lround(item.frame.height() * scale)));
    gtk_widget_set_margin_start(widget, std::max(0, x));
    gtk_widget_set_margin_top(widget, std::max(0, y));
    gtk_widget_set_size_request(widget, width, height);
    gtk_widget_set_visible(widget, TRUE);
  }
  // Pages no longer on screen are hidden; those whose view is gone took their widget away already.
  for (auto it = placed_.begin(); it != placed_.end();) {
    GtkWidget* widget = *it;
    bool isShown = std::any_of(shown.begin(), shown.end(), [widget](const Shown& s) { return s.widget == widget; });
    if (gtk_widget_get_parent(widget) != overlay_) {
      g_object_unref(widget);
      it = placed_.erase(it);
      continue;
    }
    if (!isShown) gtk_widget_set_visible(widget, FALSE);
    ++it;
  }
}

MapPane* EngineViews::mapFor(const void* mapView) const {
  for (const auto& pane : maps_)
    if (pane->isFor(static_cast<const ui::MapView*>(mapView))) return pane.get();
  return nullptr;
}

std::size_t EngineViews::shownCount() const {
  return std::size_t(std::count_if(placed_.begin(), placed_.end(), [this](GtkWidget* widget) {
    return gtk_widget_get_parent(widget) == overlay_ && gtk_widget_get_visible(widget);
  }));
}

}  // namespace platform::display
