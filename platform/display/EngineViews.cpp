#include "platform/display/EngineViews.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/display/MapPane.h"
#include "platform/display/WebPage.h"
#include "platform/ui/MapView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace platform::display {

namespace {

struct Shown {
  GtkWidget* widget;
  Rect frame;  // in screen points
};

Rect screenFrame(ui::View& view, const ui::Window& window) {
  Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
  return inWindow.standardized().offsetBy(window.frame().minX(), window.frame().minY());
}

bool visible(const ui::View& view) {
  return !view.isHidden() && !view.layer().isHidden() && view.alpha() * view.layer().opacity() > 0.004;
}

void collect(ui::View& view, const ui::Window& window, std::vector<Shown>& shown,
             std::vector<std::shared_ptr<ui::MapView>>& maps) {
  if (!visible(view)) return;
  if (auto* web = dynamic_cast<ui::WebView*>(&view)) {
    if (auto* page = dynamic_cast<WebPage*>(web->engine())) shown.push_back({page->widget(), screenFrame(view, window)});
  } else if (auto map = std::dynamic_pointer_cast<ui::MapView>(view.sharedAs<ui::View>())) {
    maps.push_back(map);
    shown.push_back({nullptr, screenFrame(view, window)});  // its pane's widget is filled in below
  }
  for (const auto& sub : view.subviews()) collect(*sub, window, shown, maps);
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
  std::vector<Shown> shown;
  std::vector<std::shared_ptr<ui::MapView>> maps;
  std::vector<ui::Window*> windows = ui::Window::allWindows();
  std::stable_sort(windows.begin(), windows.end(),
                   [](ui::Window* a, ui::Window* b) { return a->windowLevel() < b->windowLevel(); });
  for (ui::Window* window : windows) collect(*window, *window, shown, maps);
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
