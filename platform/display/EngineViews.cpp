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
  Rect visible;           // the part of it its clipping ancestors leave
  std::size_t drawIndex;  // views drawn from here on lie above it
};

Rect screenFrame(ui::View& view, const ui::Window& window) {
  Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
  return inWindow.standardized().offsetBy(window.frame().minX(), window.frame().minY());
}

// What the window shows: turned sideways, its views lie across its upright frame.
Rect screenArea(ui::Window& window) {
  Rect frame = screenFrame(window, window);
  const int orientation = window.interfaceOrientation();
  if (orientation != 3 && orientation != 4) return frame;
  return Rect(frame.minX(), frame.minY(), frame.height(), frame.width());
}

Rect intersection(const Rect& a, const Rect& b) {
  double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return {};
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool overlaps(const Rect& a, const Rect& b) { return !intersection(a, b).isEmpty(); }

double area(const Rect& r) { return r.width() * r.height(); }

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
  std::vector<Rect> drawn;  // what the views that paint show of themselves, in drawing order
};

// `clip` is what the ancestors that clip to their bounds leave of the screen.
void collect(ui::View& view, const ui::Window& window, const Rect& clip, Walk& walk) {
  if (!visible(view)) return;
  Rect frame = screenFrame(view, window);
  if (auto* web = dynamic_cast<ui::WebView*>(&view)) {
    if (GtkWidget* widget = WebModule::widgetOf(web->engine()))
      walk.shown.push_back({widget, frame, intersection(frame, clip), walk.drawn.size()});
    return;
  }
  if (auto map = std::dynamic_pointer_cast<ui::MapView>(view.sharedAs<ui::View>())) {
    walk.maps.push_back(map);
    // Its pane's widget is filled in later; its pins are the map's markers.
    walk.shown.push_back({nullptr, frame, intersection(frame, clip), walk.drawn.size()});
    return;
  }
  if (paints(view)) {
    Rect drawn = intersection(frame, clip);
    if (!drawn.isEmpty()) walk.drawn.push_back(drawn);
  }
  Rect inner = view.clipsToBounds() ? intersection(frame, clip) : clip;
  if (inner.isEmpty()) return;
  for (const auto& sub : view.subviews()) collect(*sub, window, inner, walk);
}

// What shows of the item once the drawn views above it are left out. A drawn view above the engine's (a
// table, a toolbar, an alert, a popover) must not be hidden under its widget: each one keeps the largest
// part of what is left beside it, above it or below it, so a view along an edge trims the widget and one
// in its middle leaves the larger side.
Rect uncovered(const Shown& item, const std::vector<Rect>& drawn) {
  Rect left = item.visible;
  for (std::size_t i = item.drawIndex; i < drawn.size() && !left.isEmpty(); ++i) {
    const Rect& cover = drawn[i];
    if (!overlaps(left, cover)) continue;
    const Rect sides[] = {
        Rect(left.minX(), left.minY(), left.width(), cover.minY() - left.minY()),  // above
        Rect(left.minX(), cover.maxY(), left.width(), left.maxY() - cover.maxY()),  // below
        Rect(left.minX(), left.minY(), cover.minX() - left.minX(), left.height()),  // before
        Rect(cover.maxX(), left.minY(), left.maxX() - cover.maxX(), left.height()),  // after
    };
    Rect best;
    for (const Rect& side : sides)
      if (side.size.width > 0 && side.size.height > 0 && area(side) > area(best))
        best = side;
    left = best;
  }
  return left;
}

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

PixelRect pixels(const Rect& r, double scale, double originX, double originY) {
  int x0 = int(std::lround(originX + r.minX() * scale)), y0 = int(std::lround(originY + r.minY() * scale));
  int x1 = int(std::lround(originX + r.maxX() * scale)), y1 = int(std::lround(originY + r.maxY() * scale));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Where the widget lies in its box: the box's own size comes from its size request, the widget keeps
// its view's full size and may reach past the box, which clips it.
constexpr const char* kPlaceKey = "veltrin-engine-place";

void measureNothing(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int*, int*) {
  *minimum = 0;
  *natural = 0;
}

void allocateInBox(GtkWidget* box, int, int, int) {
  auto* place = static_cast<PixelRect*>(g_object_get_data(G_OBJECT(box), kPlaceKey));
  for (GtkWidget* child = gtk_widget_get_first_child(box); child; child = gtk_widget_get_next_sibling(child)) {
    int ignored = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &ignored, nullptr, nullptr, nullptr);
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &ignored, nullptr, nullptr, nullptr);
    GtkAllocation allocation{0, 0, 1, 1};
    if (place) allocation = {place->x, place->y, std::max(1, place->width), std::max(1, place->height)};
    gtk_widget_size_allocate(child, &allocation, -1);
  }
}

GtkWidget* newBox() {
  GtkWidget* box = gtk_fixed_new();
  gtk_widget_set_layout_manager(box, gtk_custom_layout_new(nullptr, measureNothing, allocateInBox));
  gtk_widget_set_overflow(box, GTK_OVERFLOW_HIDDEN);
  gtk_widget_set_halign(box, GTK_ALIGN_START);
  gtk_widget_set_valign(box, GTK_ALIGN_START);
  g_object_set_data_full(G_OBJECT(box), kPlaceKey, new PixelRect{},
                         [](gpointer place) { delete static_cast<PixelRect*>(place); });
  return box;
}

}  // namespace

EngineViews::EngineViews(GtkWidget* overlay) : overlay_(overlay) {}

EngineViews::~EngineViews() {
  maps_.clear();
  for (const Placed& placed : placed_) release(placed);
}

void EngineViews::release(const Placed& placed) {
  if (gtk_widget_get_parent(placed.widget) == placed.box) gtk_widget_unparent(placed.widget);
  if (gtk_widget_get_parent(placed.box) == overlay_) gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), placed.box);
  g_object_unref(placed.widget);
}

void EngineViews::place(double scale, double originX, double originY) {
  Walk walk;
  std::vector<ui::Window*> windows = ui::Window::allWindows();
  std::stable_sort(windows.begin(), windows.end(),
                   [](ui::Window* a, ui::Window* b) { return a->windowLevel() < b->windowLevel(); });
  for (ui::Window* window : windows) collect(*window, *window, screenArea(*window), walk);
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

  std::vector<GtkWidget*> showing;
  for (Shown& item : shown) {
    Rect area = uncovered(item, walk.drawn);
    PixelRect frame = pixels(item.frame, scale, originX, originY);
    PixelRect box = pixels(area, scale, originX, originY);
    if (box.width <= 0 || box.height <= 0) continue;
    GtkWidget* widget = item.widget;
    auto it = std::find_if(placed_.begin(), placed_.end(), [widget](const Placed& p) { return p.widget == widget; });
    if (it == placed_.end()) {
      if (gtk_widget_get_parent(widget)) continue;  // someone else's
      GtkWidget* made = newBox();
      gtk_widget_set_parent(widget, made);
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), made);
      it = placed_.insert(placed_.end(), {GTK_WIDGET(g_object_ref(widget)), made});
    } else if (gtk_widget_get_parent(widget) != it->box) {
      continue;  // its page took it away; dropped below
    }
    GtkWidget* holder = it->box;
    // Shown before it is sized: a box hidden meanwhile (its view hidden for a while, as a pane during a
    // search) would otherwise keep the size it was last laid out at, a strip cut by what covered it then.
    gtk_widget_set_visible(holder, TRUE);
    int askedWidth = 0, askedHeight = 0;
    gtk_widget_get_size_request(holder, &askedWidth, &askedHeight);
    gtk_widget_set_margin_start(holder, std::max(0, box.x));
    gtk_widget_set_margin_top(holder, std::max(0, box.y));
    gtk_widget_set_size_request(holder, box.width, box.height);
    if (askedWidth != box.width || askedHeight != box.height) gtk_widget_queue_resize(holder);
    auto* inBox = static_cast<PixelRect*>(g_object_get_data(G_OBJECT(holder), kPlaceKey));
    PixelRect wanted{frame.x - std::max(0, box.x), frame.y - std::max(0, box.y), std::max(1, frame.width),
                     std::max(1, frame.height)};
    if (!(*inBox == wanted)) {
      *inBox = wanted;
      gtk_widget_set_size_request(widget, wanted.width, wanted.height);
      gtk_widget_queue_allocate(holder);
    }
    showing.push_back(widget);
  }
  // Pages no longer on screen are hidden; those whose view is gone took their widget away already.
  for (auto it = placed_.begin(); it != placed_.end();) {
    if (gtk_widget_get_parent(it->widget) != it->box) {
      release(*it);
      it = placed_.erase(it);
      continue;
    }
    if (std::find(showing.begin(), showing.end(), it->widget) == showing.end()) gtk_widget_set_visible(it->box, FALSE);
    ++it;
  }
}

MapPane* EngineViews::mapFor(const void* mapView) const {
  for (const auto& pane : maps_)
    if (pane->isFor(static_cast<const ui::MapView*>(mapView))) return pane.get();
  return nullptr;
}

std::size_t EngineViews::shownCount() const {
  return std::size_t(std::count_if(placed_.begin(), placed_.end(), [this](const Placed& placed) {
    return gtk_widget_get_parent(placed.box) == overlay_ && gtk_widget_get_visible(placed.box);
  }));
}

Rect EngineViews::shownArea(GtkWidget* widget) const {
  for (const Placed& placed : placed_) {
    if (placed.widget != widget || !gtk_widget_get_visible(placed.box) || gtk_widget_get_parent(widget) != placed.box)
      continue;
    int width = 0, height = 0;
    gtk_widget_get_size_request(placed.box, &width, &height);
    return Rect(gtk_widget_get_margin_start(placed.box), gtk_widget_get_margin_top(placed.box), width, height);
  }
  return {};
}

}  // namespace platform::display
