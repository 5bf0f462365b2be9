/*
 * Walks the commands in order and turns each into Cairo calls on the caller's context. Colours,
 * line width and alpha live in a stack of RenderState that grows and shrinks together with Cairo's
 * own save stack, while transform, clip and current path live in the context. Path commands build
 * up one path, which a fill, stroke or clip then consumes. Rectangle, image and text commands may
 * arrive while a path is being built, so they run inside asideFromPath, which puts that path back
 * afterwards.
 */
#include "platform/graphics/CairoRenderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/StringLayout.h"
#include "platform/graphics/TextEngine.h"

namespace platform::graphics {

namespace {

// Holds what is handed to Cairo only at the moment of painting, so an alpha set after a colour
// still applies to that colour. A save copies the top entry and a restore drops it.
struct RenderState {
  Color fill = Color::black();
  Color stroke = Color::black();
  double lineWidth = 1;
  double alpha = 1;
};

void setSource(cairo_t* cr, const Color& color, double alpha) {
  if (color.isPattern()) {
    // The pattern keeps its own reference to the surface, and the context keeps one to the
    // pattern, so both local handles can go when this block ends. A pattern colour without a
    // surface falls through to the plain colour below.
    Image image = color.patternImage().upright();
    if (cairo_surface_t* surface = image.surface()) {
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      cairo_set_source(cr, pattern);
      cairo_pattern_destroy(pattern);
      return;
    }
  }
  cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(), color.alpha() * alpha);
}

// Fills with a pattern colour honour the alpha through a group.
template <typename Paint>
void withAlpha(cairo_t* cr, const Color& color, double alpha, Paint paint) {
  if (color.isPattern() && alpha < 1) {
    // A surface pattern has no alpha of its own to scale, so the shape is painted opaquely into a
    // group and the group is then laid down with the alpha. The source must be set before this
    // call, because the group starts from the current one.
    cairo_push_group(cr);
    paint();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  } else {
    paint();
  }
}

// Maps the displayed image's coordinates (X, Y) to the raster's for each orientation.
cairo_matrix_t displayedToRaster(Image::Orientation o, double w, double h) {
  // The arguments run xx, yx, xy, yy, x0, y0, giving x = xx·X + xy·Y + x0 and y = yx·X + yy·Y +
  // y0. The sizes w and h are the raster's, not the displayed ones: for Right with a 40×30 raster,
  // displayed (0, 0) reads raster (0, 30) and displayed (30, 0) reads (0, 0).
  cairo_matrix_t m;
  switch (o) {
    case Image::Orientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case Image::Orientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    case Image::Orientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case Image::Orientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    // x = Y, y = h − X
    case Image::Orientation::Right: cairo_matrix_init(&m, 0, -1, 1, 0, 0, h); break;
    // x = w − Y, y = X
    case Image::Orientation::Left: cairo_matrix_init(&m, 0, 1, -1, 0, w, 0); break;
    // x = Y, y = X
    case Image::Orientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    // x = w − Y, y = h − X
    case Image::Orientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, w, h); break;
  }
  return m;
}

// Paints `source` (a part of an upright surface, sx..sx+sw × sy..sy+sh) into `dest` of user space.
void paintPiece(cairo_t* cr, cairo_surface_t* surface, const cairo_matrix_t& displayToRaster, double sx, double sy,
                double sw, double sh, const Rect& dest, double alpha) {
  // Written as negated comparisons so that NaN is rejected along with zero and negative sizes; the
  // divisions below need a positive dest.
  if (!(dest.width() > 0) || !(dest.height() > 0) || !(sw > 0) || !(sh > 0)) return;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  // user → displayed: X = sx + (u.x − dest.x) · sw / dest.w, likewise for Y; then displayed → raster.
  cairo_matrix_t userToDisplayed;
  // Drawing sw = 100 into a width of 200 at x = 50 gives a scale of 0.5 and an offset of -25, so
  // user 50 reads column 0 and user 250 reads column 100.
  cairo_matrix_init(&userToDisplayed, sw / dest.width(), 0, 0, sh / dest.height(), sx - dest.minX() * sw / dest.width(),
                    sy - dest.minY() * sh / dest.height());
  cairo_matrix_t full;
  cairo_matrix_multiply(&full, &userToDisplayed, &displayToRaster);
  // A Cairo pattern matrix goes from user space to the pattern, the reverse of a drawing
  // transform. The multiply above applies its first operand first.
  cairo_pattern_set_matrix(pattern, &full);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // Padding repeats the border pixels, so filtering at the edges does not blend in transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // The save keeps the clip and source local to this piece. The path is not covered by it and is
  // lost here, which is why callers need asideFromPath.
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, dest.minX(), dest.minY(), dest.width(), dest.height());
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
}

void drawImage(cairo_t* cr, const Image& image, const Rect& rectIn, double alpha) {
  Rect rect = rectIn.standardized();
  Size shown = image.size();
  int left = image.leftCapWidth(), top = image.topCapHeight();
  // At the natural size the caps would change nothing, so the whole image is drawn in one piece.
  bool caps = (left > 0 || top > 0) && (rect.width() != shown.width || rect.height() != shown.height);
  if (!caps) {
    cairo_matrix_t m = displayedToRaster(image.orientation(), image.pixelWidth(), image.pixelHeight());
    paintPiece(cr, image.surface(), m, 0, 0, shown.width, shown.height, rect, alpha);
    return;
  }
  // Stretchable: fixed caps, one stretched column and row after them, fixed remainder.
  Image upright = image.upright();
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  // Cuts one axis into a fixed cap, a single stretched pixel and a fixed remainder. With source
  // 20, cap 8 and dest 50, rest is 11: source 0..8 goes to 0..8, 8..9 to 8..39 and 9..20 to
  // 39..50.
  auto spans = [](int cap, double source, double dest) {
    std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> out;  // (source from, size), (dest from, size)
    // Without a cap, with a cap that leaves no pixel to stretch, or with a dest too small for the
    // fixed parts (source - 1), the axis is scaled as a whole.
    if (cap <= 0 || cap + 1 > source || dest < source - 1) {
      out.push_back({{0, source}, {0, dest}});
      return out;
    }
    double rest = source - cap - 1;
    out.push_back({{0, double(cap)}, {0, double(cap)}});
    out.push_back({{double(cap), 1}, {double(cap), dest - cap - rest}});
    out.push_back({{double(cap) + 1, rest}, {dest - rest, rest}});
    return out;
  };
  for (const auto& col : spans(left, shown.width, rect.width())) {
    for (const auto& row : spans(top, shown.height, rect.height())) {
      // Each piece gets its own sub-surface, so padding stops at the piece's edge and the
      // stretched pixel does not pick up its neighbours. Empty pieces are skipped by paintPiece.
      cairo_surface_t* piece = cairo_surface_create_for_rectangle(upright.surface(), col.first.first, row.first.first,
                                                                  col.first.second, row.first.second);
      Rect dest(rect.minX() + col.second.first, rect.minY() + row.second.first, col.second.second, row.second.second);
      paintPiece(cr, piece, identity, 0, 0, col.first.second, row.first.second, dest, alpha);
      cairo_surface_destroy(piece);
    }
  }
}

void drawRawImage(cairo_t* cr, const Image& image, const Rect& rectIn, double alpha) {
  Rect rect = rectIn.standardized();
  cairo_matrix_t flip;  // displayed (the raster upside down) → raster
  // Raster row 0 lands at the rectangle's largest y, which looks upright where y points up.
  // Orientation and caps play no part here.
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, image.pixelHeight());
  paintPiece(cr, image.surface(), flip, 0, 0, image.pixelWidth(), image.pixelHeight(), rect, alpha);
}

void arcToPoint(cairo_t* cr, double x1, double y1, double x2, double y2, double r) {
  if (!cairo_has_current_point(cr)) {
    cairo_move_to(cr, x1, y1);
    return;
  }
  double x0 = 0, y0 = 0;
  cairo_get_current_point(cr, &x0, &y0);
  double ax = x0 - x1, ay = y0 - y1, bx = x2 - x1, by = y2 - y1;
  double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  double cross = ax * by - ay * bx;
  // With no radius, a zero-length side or nearly collinear points there is no arc to fit, so only
  // the corner is joined. Since cross equals la·lb·sin(angle), scaling the limit by la·lb makes
  // the test independent of size.
  if (r <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-12 * la * lb) {
    cairo_line_to(cr, x1, y1);
    return;
  }
  ax /= la; ay /= la; bx /= lb; by /= lb;
  // Rounding can push the dot product just past 1, where acos would return NaN.
  double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));  // between the two lines
  // The tangent points lie this far from the corner, and the centre lies on the bisector. From (0,
  // 0) around (10, 0) towards (10, 10) with r = 2, tangent is 2, the arc runs from (8, 0) to (10,
  // 2) and its centre is (8, 2).
  double tangent = r / std::tan(angle / 2);
  double t1x = x1 + ax * tangent, t1y = y1 + ay * tangent;
  double t2x = x1 + bx * tangent, t2y = y1 + by * tangent;
  double mx = ax + bx, my = ay + by, ml = std::hypot(mx, my);
  double centre = r / std::sin(angle / 2);
  double cx = x1 + mx / ml * centre, cy = y1 + my / ml * centre;
  double a1 = std::atan2(t1y - cy, t1x - cx), a2 = std::atan2(t2y - cy, t2x - cx);
  // Brings the sweep into -π..π, so the arc takes the short way round; its sign picks the
  // direction, +π/2 in the example above.
  double delta = std::remainder(a2 - a1, 2 * M_PI);
  cairo_line_to(cr, t1x, t1y);
  if (delta > 0) cairo_arc(cr, cx, cy, r, a1, a1 + delta);
  else cairo_arc_negative(cr, cx, cy, r, a1, a1 + delta);
}

// Paints without disturbing the path being built.
template <typename Paint>
void asideFromPath(cairo_t* cr, Paint paint) {
  // The copy is in user coordinates, so paint must leave the transform as it found it, or the path
  // would come back elsewhere.
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  paint();
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
}

void drawTextLayout(cairo_t* cr, const TextLayout& layout, double alpha) {
  // Held across the whole loop, so the glyphs and fonts are used under the text engine's lock.
  auto lock = TextEngine::shared().lock();
  const Rect& rect = layout.frameRect();
  for (std::size_t i = 0; i < layout.lines().size(); ++i) {
    const Point& origin = layout.lineOrigins()[i];
    for (const TextRun& run : layout.lines()[i].runs()) {
      if (run.glyphCount() == 0) continue;
      PangoGlyphString glyphs = run.glyphView();
      // A run without a colour is drawn black; the context's fill colour is not consulted.
      Color color = run.attributes().foregroundColor.value_or(Color::black());
      cairo_save(cr);
      cairo_translate(cr, rect.minX() + origin.x + run.x(), rect.minY() + origin.y);
      cairo_scale(cr, 1, -1);  // glyphs upright in the frame's upward space
      setSource(cr, color, alpha);
      // Pango draws from the current point, which must be set after the translation and flip.
      cairo_move_to(cr, 0, 0);
      pango_cairo_show_glyph_string(cr, run.font(), &glyphs);
      cairo_restore(cr);
    }
  }
}

void drawText(cairo_t* cr, const DrawCommand& c, const Color& fill, double alpha) {
  const StringLayout layout = StringDrawing::layoutOf(c);
  cairo_save(cr);
  setSource(cr, fill, alpha);
  layout.draw(cr, c.rect.origin, c.alignment, c.rect.width());
  cairo_restore(cr);
}

}  // namespace

void CairoRenderer::render(const std::vector<DrawCommand>& commands, cairo_t* cr) {
  std::vector<RenderState> states{RenderState{}};
  cairo_save(cr);
  // Counts only saves made by commands, so a surplus restore is ignored and cannot undo the save
  // above.
  int saved = 0;
  for (const DrawCommand& c : commands) {
    // Fetched anew for each command, because a push or pop invalidates the reference.
    RenderState& s = states.back();
    using K = DrawCommand::Kind;
    switch (c.kind) {
      case K::SaveState:
        states.push_back(s);
        cairo_save(cr);
        ++saved;
        break;
      case K::RestoreState:
        if (saved > 0) {
          // The path is not part of the saved state.
          cairo_path_t* path = cairo_copy_path(cr);
          cairo_restore(cr);
          cairo_new_path(cr);
          cairo_append_path(cr, path);
          cairo_path_destroy(path);
          states.pop_back();
          --saved;
        }
        break;
      case K::ConcatTransform: {
        const AffineTransform& t = c.transform;
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        // Cairo puts the context into a lasting error state on a singular matrix, which would stop
        // all later drawing, so such a transform is skipped.
        if (std::isfinite(t.a * t.d - t.b * t.c) && t.a * t.d - t.b * t.c != 0) cairo_transform(cr, &m);
        break;
      }
      case K::SetAlpha: s.alpha = c.value; break;
      case K::SetFillColor: s.fill = c.color; break;
      case K::SetStrokeColor: s.stroke = c.color; break;
      case K::SetLineWidth: s.lineWidth = c.value; break;
      case K::BeginPath: cairo_new_path(cr); break;
      case K::MoveTo: cairo_move_to(cr, c.points[0].x, c.points[0].y); break;
      case K::LineTo:
        // Cairo would turn a line without a current point into a move; here it is dropped.
        if (cairo_has_current_point(cr)) cairo_line_to(cr, c.points[0].x, c.points[0].y);
        break;
      case K::CurveTo:
        if (cairo_has_current_point(cr))
          cairo_curve_to(cr, c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y, c.points[2].x, c.points[2].y);
        break;
      case K::AddArc:
        if (c.radius > 0) {
          // The platform's clockwise flag counts in a y-up sense: it is the decreasing-angle direction.
          if (c.clockwise) cairo_arc_negative(cr, c.points[0].x, c.points[0].y, c.radius, c.startAngle, c.endAngle);
          else cairo_arc(cr, c.points[0].x, c.points[0].y, c.radius, c.startAngle, c.endAngle);
        }
        break;
      case K::AddArcToPoint: arcToPoint(cr, c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y, c.radius); break;
      case K::AddRect: cairo_rectangle(cr, c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height); break;
      case K::ClosePath: cairo_close_path(cr); break;
      case K::FillPath:
      case K::EOFillPath:
        cairo_set_fill_rule(cr, c.kind == K::FillPath ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        setSource(cr, s.fill, s.alpha);
        withAlpha(cr, s.fill, s.alpha, [&] { cairo_fill_preserve(cr); });
        cairo_new_path(cr);
        break;
      case K::StrokePath:
        cairo_set_line_width(cr, s.lineWidth);
        setSource(cr, s.stroke, s.alpha);
        withAlpha(cr, s.stroke, s.alpha, [&] { cairo_stroke_preserve(cr); });
        cairo_new_path(cr);
        break;
      case K::Clip:
      case K::EOClip:
        cairo_set_fill_rule(cr, c.kind == K::Clip ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        break;
      case K::ClipToRect:
        // asideFromPath restores only the path, so the new clip stays in force until the enclosing
        // state is restored.
        asideFromPath(cr, [&] {
          cairo_rectangle(cr, c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height);
          cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
          cairo_clip(cr);
        });
        break;
      case K::FillRect:
        asideFromPath(cr, [&] {
          cairo_rectangle(cr, c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height);
          setSource(cr, s.fill, s.alpha);
          withAlpha(cr, s.fill, s.alpha, [&] { cairo_fill_preserve(cr); });
        });
        break;
      case K::StrokeRect:
        asideFromPath(cr, [&] {
          cairo_rectangle(cr, c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height);
          cairo_set_line_width(cr, s.lineWidth);
          setSource(cr, s.stroke, s.alpha);
          withAlpha(cr, s.stroke, s.alpha, [&] { cairo_stroke_preserve(cr); });
        });
        break;
      case K::ClearRect:
        asideFromPath(cr, [&] {
          // Confines the clear operator to this one fill; otherwise later drawing would erase too.
          cairo_save(cr);
          cairo_rectangle(cr, c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height);
          cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
          cairo_fill(cr);
          cairo_restore(cr);
        });
        break;
      case K::DrawImage: asideFromPath(cr, [&] { drawImage(cr, c.image, c.rect, s.alpha); }); break;
      case K::DrawRawImage: asideFromPath(cr, [&] { drawRawImage(cr, c.image, c.rect, s.alpha); }); break;
      case K::DrawText:
        asideFromPath(cr, [&] { drawText(cr, c, s.fill, s.alpha); });
        break;
      case K::DrawTextLayout:
        if (c.layout) asideFromPath(cr, [&] { drawTextLayout(cr, *c.layout, s.alpha); });
        break;
    }
  }
  while (saved-- > 0) cairo_restore(cr);
  // Unmatched saves are undone first, so this pairs with the initial save and returns the caller's
  // transform, clip and source.
  cairo_restore(cr);
}

}  // namespace platform::graphics
