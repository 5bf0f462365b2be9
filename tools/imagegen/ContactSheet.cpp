/*
 * Collects images with their names and looks, then lays them out in rows of ten on a white sheet
 * and saves it as a PNG. Each image is held by a cairo reference from add until the destructor, so
 * the caller may release its own. write leaves the collection unchanged; for each item it paints
 * backdrop, picture and label, in that order because later painting covers earlier.
 */
#include "ContactSheet.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace veltrin::tools {

namespace {

// Apart from the column count these are pixels. kPicture is 12 less than kCell, so at least 6
// pixels of backdrop show on each side of a picture.
constexpr int kColumns = 10;
constexpr int kCell = 132;
constexpr int kPicture = 120;
constexpr int kLabel = 18;
constexpr int kMargin = 8;

// Any look other than "both" and "dark" gets the light backdrop. Checks are 8 pixels wide and the
// last ones are cut to fit: a 132 pixel cell ends with a 4 pixel check.
void backdrop(cairo_t* cr, const std::string& look, double x, double y, double w, double h) {
  if (look == "both") {
    for (int j = 0; j * 8 < h; ++j)
      for (int i = 0; i * 8 < w; ++i) {
        double shade = (i + j) % 2 ? 0.78 : 0.6;
        cairo_set_source_rgb(cr, shade, shade, shade);
        cairo_rectangle(cr, x + i * 8, y + j * 8, std::min(8.0, w - i * 8), std::min(8.0, h - j * 8));
        cairo_fill(cr);
      }
    return;
  }
  double shade = look == "dark" ? 0.12 : 0.95;
  cairo_set_source_rgb(cr, shade, shade, shade);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

}  // namespace

ContactSheet::~ContactSheet() {
  for (auto& item : items_) cairo_surface_destroy(item.image);
}

void ContactSheet::add(const ManifestEntry& entry, cairo_surface_t* image) {
  items_.push_back({entry.name, entry.look, cairo_surface_reference(image)});
}

bool ContactSheet::write(const std::string& path, std::string* error) const {
  // Rounds up, so 11 items take (11 + 9) / 10 = 2 rows.
  const int rows = (static_cast<int>(items_.size()) + kColumns - 1) / kColumns;
  const int width = kMargin + kColumns * (kCell + kMargin);
  // An empty collection still gets the height of one row.
  const int height = kMargin + std::max(rows, 1) * (kCell + kLabel + kMargin);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
  pango_font_description_set_absolute_size(font, 10 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // Ellipsizing and centring both work against this width, so long names shorten in the middle
  // instead of running into the next cell.
  pango_layout_set_width(layout, kCell * PANGO_SCALE);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    const double x = kMargin + static_cast<double>(i % kColumns) * (kCell + kMargin);
    const double y = kMargin + static_cast<double>(i / kColumns) * (kCell + kLabel + kMargin);
    backdrop(cr, item.look, x, y, kCell, kCell);
    const double w = cairo_image_surface_get_width(item.image), h = cairo_image_surface_get_height(item.image);
    // Small icons are shown up to three times their size; large images shrink to the cell.
    const double scale = std::min({kPicture / w, kPicture / h, 3.0});
    cairo_save(cr);
    // The shift comes before the scale, so it is in sheet pixels. A 60 by 30 image gets scale 2
    // and is shifted by 6 and 36 within its cell.
    cairo_translate(cr, x + (kCell - w * scale) / 2, y + (kCell - h * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, item.image, 0, 0);
    // The filter belongs to the pattern that the line above has just made, so it has to be set
    // again for each image.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    pango_layout_set_text(layout, item.name.c_str(), -1);
    cairo_move_to(cr, x, y + kCell + 2);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(sheet, path.c_str());
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) {
    if (error) *error = path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace veltrin::tools
