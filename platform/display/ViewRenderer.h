#pragma once
// Draws a platform/ui view tree with Cairo, for the window and for screenshots alike. Each view's own
// picture (background, layer contents, the insides its class draws, its recorded drawRect) is kept as a
// surface and drawn again only after setNeedsDisplay, a resize or a change of the state it shows;
// composing a frame then costs a paint per visible view, so scrolling lays out no text.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/display/DrawingKit.h"
#include "platform/ui/Responder.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui

namespace platform::display {

class ViewRenderer {
 public:
  ViewRenderer();
  ~ViewRenderer();
  ViewRenderer(const ViewRenderer&) = delete;
  ViewRenderer& operator=(const ViewRenderer&) = delete;

  // Pixels per point of the cached surfaces (the window's zoom); a change drops them.
  void setScale(double scale);
  double scale() const { return scale_; }
  // Whether map views show their tiles (on by default); the window turns it off, its maps are the engine's.
  void setDrawsMapTiles(bool draws) { drawsMapTiles_ = draws; }

  // Lays out and draws the tree under `view`, then composes it at its frame in `cr`'s user space.
  void render(ui::View& view, cairo_t* cr);
  // The whole screen of `size` points (landscape or portrait): every window by level, the status bar on
  // top showing `time`, the thin upload bar under it while large bodies are sent. Forgets the surfaces
  // of views no longer on screen.
  void renderScreen(cairo_t* cr, Size size, const std::string& time);
  // `view` alone with its top left at the origin, on a transparent background.
  Image renderToImage(ui::View& view);

  struct Stats {
    int surfacesDrawn = 0;   // views whose picture was drawn anew
    int surfacesReused = 0;  // views whose cached picture was composed again
  };
  const Stats& stats() const { return stats_; }
  void resetStats() { stats_ = {}; }
  std::size_t cachedSurfaceCount() const { return cache_.size(); }
  void purge();

  // While off, every view is drawn straight into the frame and no surface is kept: a frame drawn once
  // (the window's first) would otherwise pay for filling a surface per view on top of drawing it.
  void setKeepsSurfaces(bool keeps) { keepsSurfaces_ = keeps; }

  // Views larger than this many pixels are drawn straight into the frame instead of a surface.
  static constexpr double kMaxCachedPixels = 8.0 * 1024 * 1024;
  // What all kept pictures together may hold: past it, views draw straight until kept ones go.
  static constexpr double kCachedPixelsBudget = 2.0 * 1024 * 1024;

 private:
  struct Entry {
    std::weak_ptr<ui::Responder> owner;
    std::uint64_t key = 0;
    bool drawn = false;                // back and front hold the picture for `key`
    bool plainBackground = false;      // filled where it shows each frame instead of kept in `back`
    cairo_surface_t* back = nullptr;   // under the subviews; null when the view has no picture
    cairo_surface_t* front = nullptr;  // over them (accessories, index); may be null
    std::uint64_t usedInPass = 0;
    double pixels = 0;                 // held by back and front
    int left = 0, top = 0;             // where back and front stand, in pixels of the view's own space
  };
  void prepare(ui::View& view);
  void draw(ui::View& view, cairo_t* cr);
  bool drawContents(ui::View& view, cairo_t* cr, bool front);
  void composeSurface(ui::View& view, cairo_t* cr, bool front);
  bool overBudget(const ui::View& view, double pixels) const;
  std::uint64_t stateKey(ui::View& view) const;
  Entry& entryFor(ui::View& view);
  void release(Entry& entry);

  double scale_ = 1;
  bool drawsMapTiles_ = true;
  bool keepsSurfaces_ = true;
  std::unordered_map<const ui::View*, Entry> cache_;
  double cachedPixels_ = 0;
  std::uint64_t pass_ = 0;
  Stats stats_;
};

}  // namespace platform::display
