/*
 * Turns a manifest entry and its recipe into a cairo surface, and a surface into PNG bytes. draw
 * makes a transparent surface of the entry's size and picks the drawing by the recipe's family,
 * using small helpers and GlyphPainter for the parts. Colours come from the recipe, while inkFor
 * supplies the ink of glyphs and badges. Painting goes through one context, except for textures,
 * which write the pixels directly. The caller owns the surface that draw returns and has to
 * destroy it.
 */
#include "ImagePainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GlyphPainter.h"

namespace veltrin::tools {

namespace {

// Default inks for recipes that name none, as components from 0 to 1 with alpha last. The neutral
// ink and the plain blue serve looks that are neither dark nor light.
constexpr RecipeColor kInkOnDark{0.894, 0.906, 0.922, 1};
constexpr RecipeColor kInkOnLight{0.227, 0.247, 0.275, 1};
constexpr RecipeColor kNeutralInk{0.545, 0.569, 0.604, 1};
constexpr RecipeColor kBlueOnDark{0.475, 0.714, 1.0, 1};
constexpr RecipeColor kBlueOnLight{0.114, 0.357, 0.69, 1};
constexpr RecipeColor kBlue{0.235, 0.518, 0.847, 1};

void setColor(cairo_t* cr, const RecipeColor& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// t = 0 gives a and t = 1 gives b. Alpha is blended as well, so mixing toward opaque white also
// makes a translucent colour more solid.
RecipeColor mix(const RecipeColor& a, const RecipeColor& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The gradient runs from y = 0 to height in the context's coordinates, not from the top of the
// shape being filled. The caller destroys the pattern.
cairo_pattern_t* verticalGradient(double height, const RecipeColor& top, const RecipeColor& bottom) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, 0, height);
  cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  return pattern;
}

void fillGradient(cairo_t* cr, double height, const RecipeColor& top, const RecipeColor& bottom) {
  cairo_pattern_t* pattern = verticalGradient(height, top, bottom);
  cairo_set_source(cr, pattern);
  // The path is kept so that callers can stroke an outline on it. Those that draw something else
  // next must clear it first.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(pattern);
}

// A rounded panel of the recipe's first colour with a faint gloss from the top, outlined in its second.
void outlinedPanel(cairo_t* cr, double w, double h, const ImageRecipe& recipe, double inset, double radius, double gloss) {
  GlyphPainter::roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
  fillGradient(cr, h, mix(recipe.color(0), {1, 1, 1, 1}, gloss), recipe.color(0));
  setColor(cr, recipe.color(1));
  // The stroke is centred on the inset path, so it stays inside the image: an inset of 1.5 gives a
  // width of 2.25, whose outer edge is 0.375 from the border.
  cairo_set_line_width(cr, inset * 1.5);
  cairo_stroke(cr);
}

// A small deterministic generator: textures depend on the image's name only.
class Noise {
 public:
  explicit Noise(const std::string& seedText) {
    for (unsigned char c : seedText) state_ = (state_ ^ c) * 1099511628211ull;
    // Shifts and exclusive ors keep a zero state at zero for good, so it is replaced.
    if (state_ == 0) state_ = 1;
  }
  // In [-0.5, 0.5).
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // The top 53 bits divided by 2 to the power 53 fit a double exactly and give a value from 0 up
    // to but not including 1.
    return static_cast<double>(state_ >> 11) / 9007199254740992.0 - 0.5;
  }

 private:
  std::uint64_t state_ = 1469598103934665603ull;
};

// Linen: threads across and down plus grain; paper: soft blotches on a periodic lattice plus grain.
// Both wrap at the edges, so the tile repeats without seams.
void paintTexture(cairo_surface_t* surface, const std::string& kind, const RecipeColor& base, const std::string& seed) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // The grain depends on the order of the draws. Rows, columns and lattice are all filled for
  // either kind, so adding, dropping or moving a draw changes the textures.
  Noise noise(seed);
  std::vector<double> rows(h), columns(w);
  constexpr int kLattice = 8;
  std::vector<double> lattice(kLattice * kLattice);
  for (auto& v : rows) v = noise.next() * 0.07;
  for (auto& v : columns) v = noise.next() * 0.05;
  for (auto& v : lattice) v = noise.next() * 0.06;
  // Drawing still pending must be finished before the pixels are touched directly, and cairo must
  // be told of the change afterwards.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y) {
    // Rows are stride bytes apart, which may be more than four times the width.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      double shade;
      if (kind == "linen") {
        shade = rows[y] + columns[x] + noise.next() * 0.035;
      } else {
        // Maps the pixel onto the lattice: with w = 64, x = 12 gives 1.5, half way between columns
        // 1 and 2.
        double fx = static_cast<double>(x) * kLattice / w, fy = static_cast<double>(y) * kLattice / h;
        int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        double tx = fx - x0, ty = fy - y0;
        // The modulo makes the neighbour of the last column or row the first one, which is what
        // lets the tile repeat.
        auto at = [&](int i, int j) { return lattice[(j % kLattice) * kLattice + (i % kLattice)]; };
        double top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
        double bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
        shade = top * (1 - ty) + bottom * ty + noise.next() * 0.03;
      }
      auto channel = [shade](double c) {
        // Clamping first keeps the result within 0 to 255, and adding 0.5 rounds it: 0.5 becomes
        // 128.
        return static_cast<std::uint32_t>(std::clamp(c + shade, 0.0, 1.0) * 255.0 + 0.5);
      };
      // Alpha is fixed at opaque, so the premultiplied format needs no scaling of the channels;
      // the base colour's own alpha is not used.
      row[x] = 0xff000000u | channel(base.r) << 16 | channel(base.g) << 8 | channel(base.b);
    }
  }
  cairo_surface_mark_dirty(surface);
}

void paintText(cairo_t* cr, const std::string& text, double size, double x, double y, double w, double h) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  // Grey smoothing avoids the coloured fringes that subpixel smoothing would leave on a
  // transparent image.
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  // The layout has to be told that its context changed, or it may keep measurements made with the
  // earlier options.
  pango_layout_context_changed(layout);
  cairo_font_options_destroy(options);
  PangoFontDescription* font = pango_font_description_from_string("Liberation Sans Bold");
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  // Centres the measured text. Text larger than the box gets a negative offset and spills equally
  // on both sides.
  cairo_move_to(cr, x + (w - tw) / 2, y + (h - th) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

void paintGlyph(cairo_t* cr, const ManifestEntry& entry, const ImageRecipe& recipe) {
  // A mark whose control reaches past its row keeps to the part that shows.
  const auto shown = recipe.shownArea();
  // The shown area can only shrink the image's own size. Being measured from the top left corner,
  // it centres the mark in that part.
  const double w = shown ? std::min(shown->first, entry.width) : entry.width;
  const double h = shown ? std::min(shown->second, entry.height) : entry.height;
  const double side = std::min(w, h);
  const RecipeColor ink = ImagePainter::inkFor(entry, recipe);
  const bool faded = recipe.has("faded");
  // A faded mark is drawn at full strength into a group and blended once, so overlapping pieces
  // don't add up, and erasing shapes affect only the group.
  if (faded) cairo_push_group(cr);
  setColor(cr, ink);
  // At least one pixel stays free: a side of 10 gives 1 and a side of 50 gives 4.
  double inset = std::max(1.0, side * 0.08);
  double bx = inset, by = inset, bw = w - 2 * inset, bh = h - 2 * inset;
  if (recipe.has("ring")) {
    double lineWidth = std::max(1.5, side * 0.045);
    // The radius leaves the stroke inside the image: with a side of 40 the line is 1.8 wide and
    // its outer edge lies 19.1 from the centre.
    cairo_arc(cr, w / 2, h / 2, side / 2 - lineWidth, 0, 2 * M_PI);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
    // Inside a ring the mark gets just under half the side, 19.2 of 40, so even its corners stay
    // clear of the line.
    double inner = side * 0.48;
    bx = (w - inner) / 2;
    by = (h - inner) / 2;
    bw = bh = inner;
  }
  // The first argument is the shape's name, so a glyph recipe needs one. An unknown name leaves
  // the mark out.
  GlyphPainter::paint(cr, recipe.arguments()[0], recipe.has("filled"), recipe.has("plus"), bx, by, bw, bh);
  if (faded) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.35);
  }
}

}  // namespace

// An explicit ink wins over everything, even "accent". Otherwise the look picks the shade and
// "accent" picks blue over grey.
RecipeColor ImagePainter::inkFor(const ManifestEntry& entry, const ImageRecipe& recipe) {
  if (auto ink = recipe.colorOption("ink")) return *ink;
  const bool blue = recipe.has("accent");
  if (entry.look == "dark") return blue ? kBlueOnDark : kInkOnDark;
  if (entry.look == "light") return blue ? kBlueOnLight : kInkOnLight;
  return blue ? kBlue : kNeutralInk;
}

cairo_surface_t* ImagePainter::draw(const ManifestEntry& entry, const ImageRecipe& recipe) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, entry.width, entry.height);
  cairo_t* cr = cairo_create(surface);
  const double w = entry.width, h = entry.height;
  using F = ImageRecipe::Family;
  switch (recipe.family()) {
    case F::Glyph:
      paintGlyph(cr, entry, recipe);
      break;
    case F::Gradient:
    case F::Strip: {
      cairo_rectangle(cr, 0, 0, w, h);
      fillGradient(cr, h, recipe.color(0), recipe.color(1));
      // Drops the rectangle that the gradient fill kept, or the next fill would colour the whole
      // image instead of one row.
      cairo_new_path(cr);
      if (auto line = recipe.colorOption("line")) {
        setColor(cr, *line);
        cairo_rectangle(cr, 0, 0, w, 1);
        cairo_fill(cr);
      }
      if (auto edge = recipe.colorOption("edge")) {
        setColor(cr, *edge);
        cairo_rectangle(cr, 0, h - 1, w, 1);
        cairo_fill(cr);
      }
      break;
    }
    case F::Pane:
      outlinedPanel(cr, w, h, recipe, 1.5, 12, 0.04);
      break;
    case F::Line: {
      setColor(cr, recipe.color(0));
      // Whole pixel edges keep the bar sharp: a width of 21 fills columns 9 and 10.
      cairo_rectangle(cr, std::floor(w / 2) - 1, 0, 2, h);
      cairo_fill(cr);
      break;
    }
    case F::Shadow: {
      cairo_pattern_t* pattern = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2);
      cairo_pattern_add_color_stop_rgba(pattern, 0, 0, 0, 0, 0.55);
      cairo_pattern_add_color_stop_rgba(pattern, 0.7, 0, 0, 0, 0.35);
      // The gradient's last colour continues beyond its radius, so ending at zero alpha keeps the
      // corners transparent.
      cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 0, 0);
      cairo_set_source(cr, pattern);
      cairo_paint(cr);
      cairo_pattern_destroy(pattern);
      break;
    }
    case F::Panel: {
      GlyphPainter::roundedRect(cr, 0, 0, w, h, 20);
      setColor(cr, recipe.color(0));
      cairo_fill(cr);
      break;
    }
    case F::Bubble: {
      const bool right = recipe.option("tail") == "right";
      const double tail = 8;
      // The body gives up 8 pixels on the tail's side and one on the other. With a width of 100
      // and the tail on the right, it runs from 1 to 92 and the tip reaches 100.
      const double x0 = right ? 1 : tail, x1 = right ? w - tail : w - 1;
      GlyphPainter::roundedRect(cr, x0, 1, x1 - x0, h - 2, 14);
      if (right) {
        cairo_move_to(cr, x1 - 2, h - 16);
        cairo_curve_to(cr, x1, h - 6, x1 + tail * 0.6, h - 2, w, h - 1);
        cairo_curve_to(cr, x1 - 6, h - 2, x1 - 10, h - 4, x1 - 14, h - 6);
      } else {
        cairo_move_to(cr, x0 + 2, h - 16);
        cairo_curve_to(cr, x0, h - 6, x0 - tail * 0.6, h - 2, 0, h - 1);
        cairo_curve_to(cr, x0 + 6, h - 2, x0 + 10, h - 4, x0 + 14, h - 6);
      }
      cairo_close_path(cr);
      // The top is lightened a quarter of the way to white, so a channel of 0.6 starts at 0.7 and
      // returns to 0.6 at the bottom.
      fillGradient(cr, h, mix(recipe.color(0), {1, 1, 1, 1}, 0.25), recipe.color(0));
      setColor(cr, recipe.color(1));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    }
    case F::Frame:
      outlinedPanel(cr, w, h, recipe, 1, 8, 0.06);
      break;
    case F::Grid:
    case F::Button: {
      const double radius = recipe.family() == F::Grid ? 10 : 8;
      // A one pixel stroke centred half a pixel in covers exactly the outermost row and column of
      // pixels.
      GlyphPainter::roundedRect(cr, 0.5, 0.5, w - 1, h - 1, radius);
      fillGradient(cr, h, recipe.color(0), recipe.color(1));
      setColor(cr, recipe.color(2));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      if (recipe.family() == F::Grid) {
        // The half pixel keeps the dividers sharp, as with the outline: a width of 101 puts this
        // line on column 50 alone.
        cairo_move_to(cr, std::floor(w / 2) + 0.5, 1);
        cairo_line_to(cr, std::floor(w / 2) + 0.5, h - 1);
        cairo_move_to(cr, 1, std::floor(h / 2) + 0.5);
        cairo_line_to(cr, w - 1, std::floor(h / 2) + 0.5);
        cairo_stroke(cr);
      } else {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        // The highlight fills the pixel row just below the outline and stops where the rounded
        // corners begin.
        cairo_move_to(cr, radius, 1.5);
        cairo_line_to(cr, w - radius, 1.5);
        cairo_stroke(cr);
      }
      break;
    }
    case F::Texture:
      // The first argument selects the kind and the entry's name seeds the grain, so two names
      // with the same recipe get different grain.
      paintTexture(surface, recipe.arguments()[0], recipe.color(1), entry.name);
      break;
    case F::Badge: {
      const RecipeColor ink = inkFor(entry, recipe);
      setColor(cr, ink);
      // Half the height as radius gives fully round ends.
      GlyphPainter::roundedRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      paintText(cr, recipe.arguments()[0], h * 0.46, 0, 0, w, h);
      break;
    }
    case F::AppIcon: {
      const double s = std::min(w, h);
      GlyphPainter::roundedRect(cr, 0, 0, w, h, s * 0.22);
      fillGradient(cr, h, {0.29, 0.604, 0.941, 1}, {0.11, 0.341, 0.678, 1});
      // Without this the bubble's first fill would include the icon's outline, still kept from the
      // gradient, and paint it all white.
      cairo_new_path(cr);
      cairo_set_source_rgba(cr, 1, 1, 1, 1);
      GlyphPainter::paint(cr, "bubble", true, false, s * 0.2, s * 0.18, s * 0.6, s * 0.6);
      cairo_set_source_rgba(cr, 0.11, 0.341, 0.678, 1);
      // The bubble's body spans 0.236 to 0.764 across and 0.252 to 0.6 down, so the dots at 0.4
      // lie within it. Move them together with the glyph's box.
      for (double x : {0.36, 0.5, 0.64}) {
        cairo_arc(cr, s * x, s * 0.4, s * 0.045, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      break;
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

std::vector<std::uint8_t> ImagePainter::encodePNG(cairo_surface_t* surface) {
  std::vector<std::uint8_t> bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        // Cairo delivers the PNG in consecutive pieces, appended here in order. The callback
        // captures nothing, so that it converts to a plain function pointer, and the vector comes
        // in through closure.
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

}  // namespace veltrin::tools
