#include "platform/display/EngineViews.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/display/CoverInput.h"
#include "platform/display/MapPane.h"
#include "platform/display/OverlayPainter.h"
#include "platform/display/RegionBox.h"
#include "platform/display/UncoveredParts.h"
#include "platform/display/WebModule.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/MapView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace platform::display {

namespace {

struct Shown {
  GtkWidget* widget;
  ui::WebViewEngine* page;  // a web view's engine; null for a map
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

bool visible(const ui::View& view) {
  return !view.isHidden() && !view.layer().isHidden() && view.alpha() * view.layer().opacity() > 0.004;
}

// Whether the view paints anything of its own: a clear container lets what is below show through.
bool paints(const ui::View& view) {
  if (typeid(view) != typeid(ui::View) && typeid(view) != typeid(ui::Window)) return true;
  return view.backgroundColor().alpha() > 0 || view.backgroundColor().isPattern();
}

// A web view whose page came before the display could show pages.
struct Engineless {
  std::shared_ptr<ui::WebView> view;
  Rect frame, visible;
  std::size_t drawIndex;
};

struct Walk {
  std::vector<Shown> shown;
  std::vector<Engineless> engineless;
  std::vector<std::shared_ptr<ui::MapView>> maps;
  std::vector<Rect> drawn;  // what the views that paint show of themselves, in drawing order
  std::size_t dimmedBelow = 0;  // engines shown before this lie under a sheet's or an alert's dimming
  std::size_t closingBelow = 0;  // engines shown before this lie beside a popover or an action sheet
};

// A popover or action sheet up closes on a press anywhere outside it, and that press reaches nothing else:
// the pages beside it included.
bool closesOnPressOutside(const ui::View& view) {
  if (dynamic_cast<const ui::ActionSheet*>(&view)) return true;
  for (const auto& popover : ui::Popover::visiblePopovers())
    if (popover->containerView().get() == &view) return true;
  return false;
}

// `clip` is what the ancestors that clip to their bounds leave of the screen.
void collect(ui::View& view, const ui::Window& window, const Rect& clip, Walk& walk) {
  if (!visible(view)) return;
  if (view.superview() == &window && OverlayPainter::dimsBelow(view)) walk.dimmedBelow = walk.shown.size();
  if (view.superview() == &window && closesOnPressOutside(view)) walk.closingBelow = walk.shown.size();
  Rect frame = screenFrame(view, window);
  if (auto* web = dynamic_cast<ui::WebView*>(&view)) {
    if (GtkWidget* widget = WebModule::widgetOf(web->engine()))
      walk.shown.push_back({widget, web->engine(), frame, intersection(frame, clip), walk.drawn.size()});
    else if (!web->engine())
      walk.engineless.push_back({web->sharedAs<ui::WebView>(), frame, intersection(frame, clip), walk.drawn.size()});
    return;
  }
  if (auto map = std::dynamic_pointer_cast<ui::MapView>(view.sharedAs<ui::View>())) {
    walk.maps.push_back(map);
    // Its pane's widget is filled in later; its pins are the map's markers.
    walk.shown.push_back({nullptr, nullptr, frame, intersection(frame, clip), walk.drawn.size()});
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

// What shows of the item once the drawn views above it are left out: a drawn view above the engine's (a
// table, a toolbar, an alert, a popover, a sheet) must not be hidden under its widget, and the widget shows
// everywhere else, around as many of them as lie over it.
std::vector<Rect> uncovered(const Shown& item, const std::vector<Rect>& drawn) {
  std::vector<Rect> above;
  for (std::size_t i = item.drawIndex; i < drawn.size(); ++i)
    if (overlaps(item.visible, drawn[i])) above.push_back(drawn[i]);
  return UncoveredParts::of(item.visible, above);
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

}  // namespace

EngineViews::EngineViews(GtkWidget* overlay, RegionBox::WalkedOff walkedOff)
    : overlay_(overlay), cover_(g_object_ref_sink(CoverInput::create())), walkedOff_(std::move(walkedOff)) {
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), cover_);
}

EngineViews::~EngineViews() {
  maps_.clear();
  for (const Placed& placed : placed_) release(placed);
  if (gtk_widget_get_parent(cover_) == overlay_) gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), cover_);
  g_object_unref(cover_);
}

GtkWidget* EngineViews::coverInput() const { return cover_; }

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
  // Pages loaded during the launch, before the window took web pages: those that show get their engine
  // (and appear on a later pass); the program's module opens only after the window's first frame.
  if (WebModule::openedEntry() || !WebModule::installed())
    for (const Engineless& item : walk.engineless)
      if (!uncovered({nullptr, nullptr, item.frame, item.visible, item.drawIndex}, walk.drawn).empty()) item.view->takeEngine();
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
  std::vector<Rect> covered;  // in the overlay's pixels
  for (std::size_t index = 0; index < shown.size(); ++index) {
    Shown& item = shown[index];
    // A page's text and pictures scale with the screen drawn around it, as the rows and bars do.
    if (item.page) item.page->setZoom(scale);
    std::vector<Rect> parts;
    for (const Rect& part : uncovered(item, walk.drawn)) {
      PixelRect inPixels = pixels(part, scale, originX, originY);
      if (inPixels.width > 0 && inPixels.height > 0)
        parts.emplace_back(inPixels.x, inPixels.y, inPixels.width, inPixels.height);
    }
    Rect bounds = UncoveredParts::bounds(parts);
    if (bounds.isEmpty()) continue;
    GtkWidget* widget = item.widget;
    auto it = std::find_if(placed_.begin(), placed_.end(), [widget](const Placed& p) { return p.widget == widget; });
    if (it == placed_.end()) {
      if (gtk_widget_get_parent(widget)) continue;  // someone else's
      GtkWidget* made = RegionBox::create(walkedOff_);
      gtk_widget_set_parent(widget, made);
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), made);
      // The cover stays above every page.
      gtk_widget_insert_before(cover_, overlay_, nullptr);
      it = placed_.insert(placed_.end(), {GTK_WIDGET(g_object_ref(widget)), made});
    } else if (gtk_widget_get_parent(widget) != it->box) {
      continue;  // its page took it away; dropped below
    }
    GtkWidget* holder = it->box;
    // Shown before it is sized: a box hidden meanwhile (its view hidden for a while, as a pane during a
    // search) would otherwise keep the size it was last laid out at, a strip cut by what covered it then.
    gtk_widget_set_visible(holder, TRUE);
    // A page under a sheet's or an alert's dimming, or beside a popover or action sheet, takes no keys
    // either (the window moves them off it).
    gtk_widget_set_can_focus(holder, index >= std::max(walk.dimmedBelow, walk.closingBelow));
    const int boxX = std::max(0, int(bounds.minX())), boxY = std::max(0, int(bounds.minY()));
    const int boxWidth = int(bounds.width()), boxHeight = int(bounds.height());
    int askedWidth = 0, askedHeight = 0;
    gtk_widget_get_size_request(holder, &askedWidth, &askedHeight);
    gtk_widget_set_margin_start(holder, boxX);
    gtk_widget_set_margin_top(holder, boxY);
    gtk_widget_set_size_request(holder, boxWidth, boxHeight);
    if (askedWidth != boxWidth || askedHeight != boxHeight) gtk_widget_queue_resize(holder);
    PixelRect frame = pixels(item.frame, scale, originX, originY);
    Rect place(frame.x - boxX, frame.y - boxY, std::max(1, frame.width), std::max(1, frame.height));
    int placedWidth = 0, placedHeight = 0;
    gtk_widget_get_size_request(widget, &placedWidth, &placedHeight);
    if (placedWidth != int(place.width()) || placedHeight != int(place.height()))
      gtk_widget_set_size_request(widget, int(place.width()), int(place.height()));
    std::vector<Rect> inBox;
    for (const Rect& part : parts) inBox.push_back(part.offsetBy(-boxX, -boxY));
    RegionBox::setPlace(holder, place, inBox);
    // What the box reaches but does not show lies under drawn views: the pointer there is theirs. Under a
    // sheet's dimming the page still shows beside the sheet, but takes no pointer at all; so beside a
    // popover or an action sheet, where a press only closes it.
    const Rect reach(boxX, boxY, boxWidth, boxHeight);
    if (index < walk.dimmedBelow || index < walk.closingBelow) covered.push_back(reach);
    else for (const Rect& hidden : UncoveredParts::of(reach, parts)) covered.push_back(hidden);
    showing.push_back(widget);
  }
  CoverInput::setCovered(cover_, covered);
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

std::vector<Rect> EngineViews::shownParts(GtkWidget* widget) const {
  if (shownArea(widget).isEmpty()) return {};
  for (const Placed& placed : placed_) {
    if (placed.widget != widget) continue;
    const int x = gtk_widget_get_margin_start(placed.box), y = gtk_widget_get_margin_top(placed.box);
    std::vector<Rect> parts;
    for (const Rect& part : RegionBox::parts(placed.box)) parts.push_back(part.offsetBy(x, y));
    return parts;
  }
  return {};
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
