#include "platform/display/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/display/BarPainter.h"
#include "platform/display/ControlPainter.h"
#include "platform/display/ListPainter.h"
#include "platform/display/MapPainter.h"
#include "platform/display/OverlayPainter.h"
#include "platform/display/StateHash.h"
#include "platform/display/TextPainter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/net/UploadProgress.h"
#include "platform/ui/Application.h"
#include "platform/ui/AnnotationView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace platform::display {

using ui::View;

namespace {


// Moves `cr` from the superview's content space into the view's frame space (origin at its top left).
void enterFrame(const View& view, cairo_t* cr) {
  Point c = view.center();
  Rect b = view.bounds();
  cairo_translate(cr, c.x, c.y);
  graphics::AffineTransform t = view.transform().concat(view.layer().transform());
  if (!t.isIdentity()) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
  }
  cairo_translate(cr, -b.width() / 2, -b.height() / 2);
}

void fillColor(cairo_t* cr, const Color& color, const Rect& rect) {
  graphics::GraphicsContext context(Size{rect.maxX(), rect.maxY()});
  context.setFillColor(color);
  context.fillRect(rect);
  context.replay(cr);
}

void drawLayerContents(cairo_t* cr, const ui::Layer& layer, const Rect& b) {
  const Image& image = layer.contents();
  if (image.isNull()) return;
  Size s = image.size();
  Rect target = b;
  const std::string& gravity = layer.contentsGravity();
  if (gravity == ui::Layer::kGravityCenter) {
    target = Rect(b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height);
  } else if (gravity == ui::Layer::kGravityResizeAspect || gravity == ui::Layer::kGravityResizeAspectFill) {
    double sx = b.width() / std::max(1.0, s.width), sy = b.height() / std::max(1.0, s.height);
    double k = gravity == ui::Layer::kGravityResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    target = Rect(b.midX() - s.width * k / 2, b.midY() - s.height * k / 2, s.width * k, s.height * k);
  }
  DrawingKit::image(cr, image, target);
}

// Layers added beside the views (a pull header's arrow): their background and contents, turned about
// their centre, in the coordinates of the view they belong to.
void drawSublayers(cairo_t* cr, const ui::Layer& layer) {
  for (const auto& sub : layer.sublayers()) {
    if (sub->view() || sub->isHidden() || sub->opacity() <= 0) continue;
    const Rect f = sub->frame();
    cairo_save(cr);
    cairo_translate(cr, f.midX(), f.midY());
    if (const graphics::AffineTransform& t = sub->transform(); !t.isIdentity()) {
      cairo_matrix_t m;
      cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
      cairo_transform(cr, &m);
    }
    cairo_translate(cr, -f.width() / 2, -f.height() / 2);
    const bool group = sub->opacity() < 1;
    if (group) cairo_push_group(cr);
    const Rect b(0, 0, f.width(), f.height());
    if (sub->backgroundColor().alpha() > 0) fillColor(cr, sub->backgroundColor(), b);
    drawLayerContents(cr, *sub, b);
    drawSublayers(cr, *sub);
    if (group) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, sub->opacity());
    }
    cairo_restore(cr);
  }
}

void drawShadow(cairo_t* cr, const View& view) {
  const ui::Layer& layer = view.layer();
  if (layer.shadowOpacity() <= 0) return;
  Rect b = DrawingKit::ownRect(view);
  Size offset = layer.shadowOffset();
  double radius = std::max(0.0, layer.shadowRadius());
  int steps = std::max(1, int(std::ceil(radius / 2)));
  Color color = layer.shadowColor();
  // Concentric rounded rectangles of falling alpha stand in for a blur.
  for (int i = steps; i >= 1; --i) {
    double grow = radius * double(i) / double(steps);
    Rect r = b.offsetBy(offset.width, offset.height).insetBy(-grow, -grow);
    DrawingKit::fillRoundedRect(cr, r, layer.cornerRadius() + grow,
                                color.withAlpha(color.alpha() * layer.shadowOpacity() / double(steps + 1)));
  }
  DrawingKit::fillRoundedRect(cr, b.offsetBy(offset.width, offset.height), layer.cornerRadius(),
                              color.withAlpha(color.alpha() * layer.shadowOpacity() / 2));
}

// Containers no painter draws, with no layer contents and nothing recorded, show at most a plain
// background: filling it where it shows costs less than a surface of their size (often the screen's),
// which is memory to fault in and then a paint as large.
enum class OwnPicture { None, PlainBackground, Surface };

OwnPicture ownPicture(const View& view) {
  const std::type_info& type = typeid(view);
  if (type != typeid(ui::View) && type != typeid(ui::Window) && type != typeid(ui::ScrollView) &&
      type != typeid(ui::TableView))
    return OwnPicture::Surface;
  if (!view.layer().contents().isNull() || view.backgroundColor().isPattern()) return OwnPicture::Surface;
  if (auto drawing = view.lastDrawing(); drawing && !drawing->commands().empty()) return OwnPicture::Surface;
  return view.backgroundColor().alpha() > 0 ? OwnPicture::PlainBackground : OwnPicture::None;
}

// Whether less than half of a view's own rectangle shows inside the clip (a header pulled above a list, a
// row half scrolled away): a picture kept of it would mostly be memory for what nobody sees.
bool mostlyHidden(const Rect& own, cairo_t* cr) {
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  double shownWidth = std::min(x2, own.width()) - std::max(x1, 0.0);
  double shownHeight = std::min(y2, own.height()) - std::max(y1, 0.0);
  double shown = shownWidth > 0 && shownHeight > 0 ? shownWidth * shownHeight : 0;
  return shown < 0.5 * own.width() * own.height();
}

// The part of a view's own space its picture takes: its rectangle, and for a label that does not clip to its
// bounds its glyphs whole (a descender below a one-line frame, the dots under a letter at its edge), as the
// platform's labels draw them. The label found its text's ink as it drew: no text is laid out here.
Rect pictureRect(const View& view) {
  const Rect own = DrawingKit::ownRect(view);
  const auto* label = dynamic_cast<const ui::Label*>(&view);
  if (view.clipsToBounds() || !label || label->textInk().isEmpty()) return own;
  const Rect placed = label->textInk().offsetBy(-view.bounds().origin.x, -view.bounds().origin.y);
  const double left = std::floor(std::min(own.minX(), placed.minX())), top = std::floor(std::min(own.minY(), placed.minY()));
  return Rect(left, top, std::ceil(std::max(own.maxX(), placed.maxX())) - left,
              std::ceil(std::max(own.maxY(), placed.maxY())) - top);
}

bool visibleOnScreen(const View& view) {
  return !view.isHidden() && !view.layer().isHidden() && view.alpha() * view.layer().opacity() > 0.004;
}

}  // namespace

ViewRenderer::ViewRenderer() = default;

ViewRenderer::~ViewRenderer() { purge(); }

void ViewRenderer::setScale(double scale) {
  if (scale <= 0 || scale == scale_) return;
  scale_ = scale;
  purge();
}

void ViewRenderer::release(Entry& entry) {
  if (entry.back) cairo_surface_destroy(entry.back);
  if (entry.front) cairo_surface_destroy(entry.front);
  entry.back = entry.front = nullptr;
  cachedPixels_ -= entry.pixels;
  entry.pixels = 0;
  entry.drawn = false;
  entry.plainBackground = false;
}

void ViewRenderer::purge() {
  for (auto& [view, entry] : cache_) release(entry);
  cache_.clear();
  cachedPixels_ = 0;
}

bool ViewRenderer::overBudget(const View& view, double pixels) const {
  auto kept = cache_.find(&view);
  double own = kept == cache_.end() ? 0 : kept->second.pixels;
  return cachedPixels_ - own + pixels > kCachedPixelsBudget;
}

// Buttons make their title label and image view on first use; the picture needs them now.
void ViewRenderer::prepare(View& view) {
  if (auto* button = dynamic_cast<ui::Button*>(&view)) {
    if (!button->currentTitle().empty()) button->titleLabel();
    if (!button->currentImage().isNull()) button->imageView();
  }
  for (auto& sub : view.subviews()) prepare(*sub);
}

void ViewRenderer::render(View& view, cairo_t* cr) {
  ++pass_;
  prepare(view);
  view.layoutAndDisplayTree();
  draw(view, cr);
}

void ViewRenderer::renderScreen(cairo_t* cr, Size size, const std::string& time) {
  ++pass_;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  std::vector<ui::Window*> windows = ui::Window::allWindows();
  std::stable_sort(windows.begin(), windows.end(),
                   [](ui::Window* a, ui::Window* b) { return a->windowLevel() < b->windowLevel(); });
  for (ui::Window* window : windows) {
    if (!visibleOnScreen(*window)) continue;
    prepare(*window);
    window->layoutAndDisplayTree();
    draw(*window, cr);
  }
  bool statusBar = !ui::Application::shared().isStatusBarHidden();
  if (statusBar) BarPainter::paintStatusBar(cr, size.width, time);
  // Drawn every frame like the status bar: the window redraws after each run-loop turn, and the
  // progress observers are told on the run loop.
  auto uploads = net::UploadProgress::totals();
  if (uploads.uploads > 0) {
    BarPainter::paintUploadProgress(cr, size.width, statusBar ? BarPainter::kStatusBarHeight : 0, uploads.fraction());
  }
  cairo_restore(cr);
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.usedInPass != pass_) {
      release(it->second);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

Image ViewRenderer::renderToImage(View& view) {
  Rect b = DrawingKit::ownRect(view);
  int w = int(std::ceil(b.width() * scale_)), h = int(std::ceil(b.height() * scale_));
  Image image = Image::create(std::max(1, w), std::max(1, h));
  if (image.isNull()) return image;
  // The image's raster is shared and immutable to others; draw on a fresh one.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale_, scale_);
  // Draw the view as if it sat at the origin of an untransformed parent.
  cairo_translate(cr, b.width() / 2 - view.center().x, b.height() / 2 - view.center().y);
  render(view, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];
      std::uint8_t a = std::uint8_t(p >> 24);
      std::uint8_t* out = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      auto unpremultiply = [a](std::uint32_t c) { return std::uint8_t(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
      out[0] = unpremultiply((p >> 16) & 0xff);
      out[1] = unpremultiply((p >> 8) & 0xff);
      out[2] = unpremultiply(p & 0xff);
      out[3] = a;
    }
  }
  cairo_surface_destroy(surface);
  return Image::fromRGBA(w, h, rgba.data());
}

std::uint64_t ViewRenderer::stateKey(View& view) const {
  StateHash hash;
  Rect b = view.bounds();
  hash.add(b.width()).add(b.height()).add(scale_).add(view.drawCount());
  hash.add(view.backgroundColor()).add(view.layer().backgroundColor()).add(view.layer().cornerRadius());
  hash.add(view.layer().contents()).add(view.layer().contentsGravity());
  // A text view's recorded drawing is in content coordinates: it moves with the offset.
  if (dynamic_cast<ui::TextView*>(&view)) hash.add(b.origin.x).add(b.origin.y);
  if (auto* label = dynamic_cast<ui::Label*>(&view)) hash.add(label->isHighlighted()).add(label->isEnabled());
  ControlPainter::addState(hash, view);
  BarPainter::addState(hash, view);
  ListPainter::addState(hash, view);
  TextPainter::addState(hash, view);
  OverlayPainter::addState(hash, view);
  if (drawsMapTiles_) MapPainter::addState(hash, view);
  return hash.value();
}

bool ViewRenderer::drawContents(View& view, cairo_t* cr, bool front) {
  if (front) return ListPainter::paintForeground(cr, view);
  Rect b = DrawingKit::ownRect(view);
  const ui::Layer& layer = view.layer();
  Color background = view.backgroundColor();
  bool replaces = false;
  if (!dynamic_cast<ui::TableViewCell*>(&view)) {
    if (background.alpha() > 0 || background.isPattern()) {
      cairo_save(cr);
      DrawingKit::roundedRectPath(cr, b, layer.cornerRadius());
      cairo_clip(cr);
      fillColor(cr, background, b);
      cairo_restore(cr);
    }
  }
  cairo_save(cr);
  if (layer.masksToBounds()) {
    DrawingKit::roundedRectPath(cr, b, layer.cornerRadius());
    cairo_clip(cr);
  }
  drawLayerContents(cr, layer, b);
  bool painted = ControlPainter::paint(cr, view, replaces) || BarPainter::paint(cr, view) ||
                 ListPainter::paint(cr, view) || OverlayPainter::paint(cr, view) ||
                 (drawsMapTiles_ && MapPainter::paint(cr, view, scale_));
  if (TextPainter::paint(cr, view)) replaces = true;
  (void)painted;  // a plain view has only its background and its recorded drawing
  TextPainter::paintSelection(cr, view);
  if (!replaces) {
    if (auto drawing = view.lastDrawing(); drawing && !drawing->commands().empty()) {
      cairo_save(cr);
      cairo_translate(cr, -view.bounds().origin.x, -view.bounds().origin.y);
      drawing->replay(cr);
      cairo_restore(cr);
    }
  }
  TextPainter::paintCaret(cr, view);
  cairo_restore(cr);
  return true;
}

ViewRenderer::Entry& ViewRenderer::entryFor(View& view) {
  Entry& entry = cache_[&view];
  auto self = view.weak_from_this();
  if (entry.owner.owner_before(self) || self.owner_before(entry.owner) || entry.owner.expired()) {
    release(entry);
    entry.owner = self;
    entry.key = 0;
  }
  entry.usedInPass = pass_;
  return entry;
}

void ViewRenderer::composeSurface(View& view, cairo_t* cr, bool front) {
  Rect b = DrawingKit::ownRect(view);
  double pixels = b.width() * b.height() * scale_ * scale_;
  if (b.width() <= 0 || b.height() <= 0) return;
  if (pixels > kMaxCachedPixels || !keepsSurfaces_ || mostlyHidden(b, cr) || overBudget(view, pixels)) {
    // Too large to keep, mostly out of sight, past what the cache may hold (or nothing kept): draw straight
    // into the frame, clipped to what shows.
    const Rect area = pictureRect(view);
    cairo_save(cr);
    cairo_rectangle(cr, area.minX(), area.minY(), area.width(), area.height());
    cairo_clip(cr);
    drawContents(view, cr, front);
    cairo_restore(cr);
    return;
  }
  Entry& entry = entryFor(view);
  if (!front) {
    std::uint64_t key = stateKey(view);
    if (entry.key != key || !entry.drawn) {
      release(entry);
      entry.key = key;
      const Rect area = pictureRect(view);
      entry.left = int(std::floor(area.minX() * scale_)), entry.top = int(std::floor(area.minY() * scale_));
      const int w = int(std::ceil(area.maxX() * scale_)) - entry.left;
      const int h = int(std::ceil(area.maxY() * scale_)) - entry.top;
      OwnPicture picture = ownPicture(view);
      entry.plainBackground = picture == OwnPicture::PlainBackground;
      for (bool layer : {false, true}) {
        if (layer ? !ListPainter::hasForeground(view) : picture != OwnPicture::Surface) continue;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* sc = cairo_create(surface);
        cairo_translate(sc, -entry.left, -entry.top);
        cairo_scale(sc, scale_, scale_);
        bool drew = drawContents(view, sc, layer);
        cairo_destroy(sc);
        if (layer && !drew) {
          cairo_surface_destroy(surface);  // most views draw nothing over their subviews
          surface = nullptr;
        }
        (layer ? entry.front : entry.back) = surface;
        if (surface) {
          entry.pixels += double(w) * h;
          cachedPixels_ += double(w) * h;
        }
      }
      entry.drawn = true;
      ++stats_.surfacesDrawn;
    } else {
      ++stats_.surfacesReused;
    }
  }
  if (!front && entry.plainBackground) {
    drawContents(view, cr, false);
    return;
  }
  cairo_surface_t* surface = front ? entry.front : entry.back;
  if (!surface) return;
  cairo_save(cr);
  cairo_scale(cr, 1 / scale_, 1 / scale_);
  cairo_set_source_surface(cr, surface, entry.left, entry.top);
  cairo_paint(cr);
  cairo_restore(cr);
}

void ViewRenderer::draw(View& view, cairo_t* cr) {
  if (!visibleOnScreen(view)) return;
  Rect b = DrawingKit::ownRect(view);
  // Skip what lies wholly outside the clip (rows scrolled away, views off screen).
  if (view.transform().isIdentity() && view.layer().transform().isIdentity() && !dynamic_cast<ui::AnnotationView*>(&view)) {
    Rect frame = view.frame();
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    double slack = view.layer().shadowOpacity() > 0 ? view.layer().shadowRadius() + 10 : 20;
    if (frame.maxX() + slack < x1 || frame.minX() - slack > x2 || frame.maxY() + slack < y1 || frame.minY() - slack > y2)
      return;
  }
  cairo_save(cr);
  enterFrame(view, cr);
  double alpha = std::clamp(view.alpha() * view.layer().opacity() * BarPainter::customViewOpacity(view), 0.0, 1.0);
  bool group = alpha < 1;
  if (group) cairo_push_group(cr);
  drawShadow(cr, view);
  OverlayPainter::paintUnderlay(cr, view);
  composeSurface(view, cr, false);
  cairo_save(cr);
  if (view.clipsToBounds()) {
    DrawingKit::roundedRectPath(cr, b, view.layer().cornerRadius());
    cairo_clip(cr);
  }
  cairo_translate(cr, -view.bounds().origin.x, -view.bounds().origin.y);
  drawSublayers(cr, view.layer());
  bool isWindow = dynamic_cast<ui::Window*>(&view) != nullptr;
  auto subviews = view.subviews();  // drawing must not see the list change under it
  for (auto& sub : subviews) {
    if (isWindow && visibleOnScreen(*sub) && OverlayPainter::dimsBelow(*sub)) {
      cairo_save(cr);
      cairo_identity_matrix(cr);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    draw(*sub, cr);
  }
  cairo_restore(cr);
  composeSurface(view, cr, true);
  ListPainter::paintOverlay(cr, view);
  const ui::Layer& layer = view.layer();
  if (layer.borderWidth() > 0 && layer.borderColor().alpha() > 0)
    DrawingKit::strokeRoundedRect(cr, b, layer.cornerRadius(), layer.borderColor(), layer.borderWidth());
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  OverlayPainter::paintAbove(cr, view);
  cairo_restore(cr);
}

}  // namespace platform::display
