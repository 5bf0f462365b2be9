/*
 * Draws the named PNG files into one cairo image, filling rows from left to right, and writes that
 * image out as a PNG. A picture that cannot be read leaves its cell blank but keeps its caption,
 * and the sheet is still written.
 */
#include "ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace veltrin::gallery {

namespace {

// With kScale at 0.25 a cell is 1024 * 0.25 + 16 = 272 units square, so a screen up to 1024 long
// fits whichever way it is turned.
constexpr double kCell = 1024 * ContactSheet::kScale + 16;  // the longer side of a screen, and a margin
constexpr double kCaption = 18;

}  // namespace

bool ContactSheet::write(const std::vector<std::string>& pictures, const std::string& path, std::string* error) {
  if (pictures.empty()) {
    if (error) *error = "no pictures for the contact sheet";
    return false;
  }
  // Rounds up so that a part-filled last row gets its space: 7 pictures give (7 + 5) / 6 = 2 rows.
  int rows = int((pictures.size() + kColumns - 1) / kColumns);
  cairo_surface_t* sheet =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(kCell * kColumns), int((kCell + kCaption) * rows));
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_paint(cr);
  bool ok = true;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    double x = kCell * double(i % kColumns), y = (kCell + kCaption) * double(i / kColumns);
    cairo_surface_t* picture = cairo_image_surface_create_from_png(pictures[i].c_str());
    // The loop goes on after a failure, so `error` ends up holding the last reason.
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
      if (error) *error = "cannot read " + pictures[i];
      ok = false;
    } else {
      cairo_save(cr);
      cairo_translate(cr, x + 8, y + 8);
      cairo_scale(cr, kScale, kScale);
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_destroy(picture);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, x + 8, y + kCell + 10);
    cairo_show_text(cr, std::filesystem::path(pictures[i]).stem().string().c_str());
  }
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(sheet, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot write " + path;
    ok = false;
  }
  cairo_surface_destroy(sheet);
  return ok;
}

}  // namespace veltrin::gallery
