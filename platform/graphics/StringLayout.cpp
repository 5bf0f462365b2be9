#include "platform/graphics/StringLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLayoutData.h"

namespace platform::graphics {

namespace {

// The text on one line; `shortened` gets where a three-byte break became a one-byte blank.
std::string withoutLineBreaks(std::string s, std::vector<std::size_t>* shortened = nullptr) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n' || c == '\r') {
      out += ' ';
    } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out += ' ';  // U+2028, U+2029
      if (shortened) shortened->push_back(i);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool startsCharacter(const std::string& text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// The stretches that fit `text` (in order, apart, on character boundaries), moved to the text on one line
// when its breaks were `shortened`.
IsolatedStretches fitted(const IsolatedStretches& isolated, const std::string& text,
                         const std::vector<std::size_t>& shortened) {
  IsolatedStretches kept;
  // A place within a shortened break stays out of range (it parts a character).
  auto moved = [&](std::size_t at) {
    std::size_t before = 0;
    for (std::size_t place : shortened) {
      if (place >= at) break;
      if (at < place + 3) return std::string::npos;
      ++before;
    }
    return at - 2 * before;
  };
  std::size_t previousEnd = 0;
  for (auto [from, to] : isolated) {
    if (from >= to) continue;
    from = moved(from), to = moved(to);
    if (to > text.size() || from >= to || from < previousEnd) continue;
    if (!startsCharacter(text, from) || !startsCharacter(text, to)) continue;
    kept.push_back({from, to});
    previousEnd = to;
  }
  return kept;
}

PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::HeadTruncation: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::MiddleTruncation: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TailTruncation: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
  }
}

double lineWidth(PangoLayoutLine* line) {
  PangoRectangle logical;
  pango_layout_line_get_extents(line, nullptr, &logical);
  return double(logical.width) / PANGO_SCALE;
}

// Where Pango puts the edge of the character at `index` inside a cluster that sets several (two letters as
// one ligature), looking at that cluster's glyphs alone (glyphs `first` to `end` of the run, setting the
// bytes `start` to `stop` of `text`); `places` are the cursor places from the cluster's first code point.
int edgeInCluster(const char* text, const PangoGlyphItem* run, int first, int end, std::size_t start, std::size_t stop,
                  std::size_t index, bool trailing, const PangoLogAttr* places) {
  const int shift = int(start - std::size_t(run->item->offset));
  std::vector<int> clusters(run->glyphs->log_clusters + first, run->glyphs->log_clusters + end);
  for (int& cluster : clusters) cluster -= shift;
  PangoGlyphString glyphs{};
  glyphs.num_glyphs = end - first;
  glyphs.glyphs = run->glyphs->glyphs + first;
  glyphs.log_clusters = clusters.data();
  int x = 0;
  pango_glyph_string_index_to_x_full(&glyphs, text + start, int(stop - start), &run->item->analysis,
                                     const_cast<PangoLogAttr*>(places), int(index - start), trailing, &x);
  return x;
}

}  // namespace

PangoLayout* StringLayout::newLayout(const std::string& text, const Font& font) {
  TextEngine& engine = TextEngine::shared();
  PangoLayout* layout = engine.newLayout();
  PangoFontDescription* d = engine.describe(font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_text(layout, text.data(), int(text.size()));
  layouts_.push_back(layout);
  // As in a framesetter's frame: a mark the font draws neither alone nor composed sits on its letter.
  engine.placeMarks(layout, text, font, [](std::size_t at) { return at; });
  return layout;
}

StringLayout::StringLayout(std::string_view textIn, const Font& font, double width, LineBreakMode mode, int maxLines,
                           bool singleLine, const IsolatedStretches& isolated)
    : lock_(TextEngine::shared().lock()), mode_(mode), limit_(width > 0 && std::isfinite(width) ? width : 0) {
  TextEngine::Metrics m = TextEngine::shared().metrics(font);
  ascent_ = m.ascent;
  lineHeight_ = m.ascent + m.descent + m.leading;
  std::string text = AttributedString(std::string(textIn)).string();  // valid UTF-8 for Pango
  // Stretches of a text that had to be mended no longer say where they stand.
  const bool mended = text != textIn;
  std::vector<std::size_t>& shortened = shortenedBreaks_;
  if (singleLine) text = withoutLineBreaks(std::move(text), &shortened);
  if (text.empty() || font.pointSize() <= 0) return;
  // Text with nothing that reads right to left lays out alike with the stretches isolated or not.
  std::vector<std::size_t> marks;
  if (!isolated.empty() && !mended && foundation::text::holdsRightToLeft(text)) {
    const IsolatedStretches kept = fitted(isolated, text, shortened);
    if (!kept.empty()) text = TextEngine::withDirectionMarks(text, kept, &marks);
  }
  int pangoWidth = limit_ > 0 ? std::max(1, int(std::lround(limit_ * PANGO_SCALE))) : -1;
  PangoEllipsizeMode ellipsize = ellipsizeFor(mode);
  PangoLayout* layout = newLayout(text, font);
  places_ = std::make_unique<TextLayoutData>(layout, nullptr, 0, std::move(marks));

  if (singleLine) {
    if (pangoWidth > 0 && mode != LineBreakMode::Clip) {
      pango_layout_set_width(layout, pangoWidth);
      if (ellipsize != PANGO_ELLIPSIZE_NONE) pango_layout_set_ellipsize(layout, ellipsize);
      else pango_layout_set_wrap(layout, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
    double w = lineWidth(first);
    if (mode == LineBreakMode::Clip && limit_ > 0) w = std::min(w, limit_);
    lines_.push_back({first, w});
  } else {
    if (pangoWidth > 0) {
      pango_layout_set_width(layout, pangoWidth);
      pango_layout_set_wrap(layout, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    int total = pango_layout_get_line_count(layout);
    int visible = maxLines > 0 ? std::min(total, maxLines) : total;
    for (int i = 0; i < visible; ++i) {
      PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
      lines_.push_back({line, lineWidth(line)});
    }
    if (visible < total && visible > 0 && ellipsize != PANGO_ELLIPSIZE_NONE && pangoWidth > 0) {
      // The last visible line shows the rest of the text, truncated.
      // in the direction of the paragraph it continues.
      int start = lines_.back().line->start_index;
      const bool rightToLeft = lines_.back().line->resolved_dir == PANGO_DIRECTION_RTL;
      PangoLayout* rest =
          newLayout((rightToLeft ? "\u200F" : "\u200E") + withoutLineBreaks(text.substr(std::size_t(start))), font);
      pango_layout_set_width(rest, pangoWidth);
      pango_layout_set_ellipsize(rest, ellipsize);
      PangoLayoutLine* line = pango_layout_get_line_readonly(rest, 0);
      lines_.back() = {line, lineWidth(line)};
    }
  }
  for (const Line& line : lines_) width_ = std::max(width_, line.width);
}

StringLayout::~StringLayout() {
  for (PangoLayout* layout : layouts_) g_object_unref(layout);
}

Size StringLayout::size() const {
  if (lines_.empty()) return {};
  return {std::ceil(width_ - 1e-9), std::ceil(double(lines_.size()) * lineHeight_ - 1e-9)};
}

void StringLayout::draw(cairo_t* cr, Point topLeft, TextAlignment alignment, double boxWidth) const {
  if (lines_.empty()) return;
  cairo_save(cr);
  if (mode_ == LineBreakMode::Clip && limit_ > 0) {
    cairo_rectangle(cr, topLeft.x, topLeft.y, limit_, double(lines_.size()) * lineHeight_);
    cairo_clip(cr);
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    cairo_move_to(cr, lineLeft(i, topLeft, alignment, boxWidth), topLeft.y + ascent_ + double(i) * lineHeight_);
    pango_cairo_show_layout_line(cr, lines_[i].line);
  }
  cairo_restore(cr);
}

Rect StringLayout::inkRect(Point topLeft, TextAlignment alignment, double boxWidth) const {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    PangoRectangle ink;
    pango_layout_line_get_extents(lines_[i].line, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) continue;
    const double left = lineLeft(i, topLeft, alignment, boxWidth) + double(ink.x) / PANGO_SCALE;
    const double top = topLeft.y + ascent_ + double(i) * lineHeight_ + double(ink.y) / PANGO_SCALE;
    const double right = left + double(ink.width) / PANGO_SCALE, bottom = top + double(ink.height) / PANGO_SCALE;
    x0 = any ? std::min(x0, left) : left, y0 = any ? std::min(y0, top) : top;
    x1 = any ? std::max(x1, right) : right, y1 = any ? std::max(y1, bottom) : bottom;
    any = true;
  }
  if (!any) return {};
  if (mode_ == LineBreakMode::Clip && limit_ > 0) {
    x0 = std::max(x0, topLeft.x), x1 = std::min(x1, topLeft.x + limit_);
    y0 = std::max(y0, topLeft.y), y1 = std::min(y1, topLeft.y + double(lines_.size()) * lineHeight_);
    if (x1 <= x0 || y1 <= y0) return {};
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

double StringLayout::lineLeft(std::size_t i, Point topLeft, TextAlignment alignment, double boxWidth) const {
  double x = topLeft.x;
  if (boxWidth <= 0) return x;
  const bool rightToLeft = lines_[i].line->resolved_dir == PANGO_DIRECTION_RTL;
  switch (alignment) {
    case TextAlignment::Left: break;
    case TextAlignment::Center: x += (boxWidth - lines_[i].width) / 2; break;
    case TextAlignment::Right: x += boxWidth - lines_[i].width; break;
    case TextAlignment::Natural: if (rightToLeft) x += boxWidth - lines_[i].width; break;
  }
  return x;
}

std::size_t StringLayout::lineHolding(std::size_t layoutIndex) const {
  std::size_t found = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // A line standing in for the rest of the text (truncated) holds no place of the main layout.
    if (lines_[i].line->layout != layouts_.front()) break;
    if (std::size_t(lines_[i].line->start_index) <= layoutIndex) found = i;
  }
  return found;
}

std::vector<std::size_t> StringLayout::characterStarts(const Line& line) {
  const char* text = pango_layout_get_text(line.line->layout);
  const std::size_t start = std::size_t(line.line->start_index);
  std::vector<std::size_t> starts =
      foundation::text::characterStarts(std::string_view(text + start, std::size_t(line.line->length)));
  for (std::size_t& at : starts) at += start;
  return starts;
}

double StringLayout::leadingEdge(const Line& line, std::size_t from) {
  int x = 0;
  pango_layout_line_index_to_x(line.line, int(from), FALSE, &x);
  return double(x) / PANGO_SCALE;
}

double StringLayout::trailingEdge(const Line& line, std::size_t from, std::size_t to) {
  // Pango may set one character as several glyph clusters (a family joined by ZWJ where the font has no
  // glyph for the whole, each face drawn alone) and gives a place inside it a share of its first cluster:
  // the edge is that of the glyphs of all its clusters, on the side its run reads towards.
  int x = 0, edge = 0;
  bool found = false;
  for (GSList* runs = line.line->runs; runs; runs = runs->next) {
    const auto* run = static_cast<const PangoGlyphItem*>(runs->data);
    const bool rightToLeft = run->item->analysis.level % 2 == 1;
    for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
      const int width = run->glyphs->glyphs[g].geometry.width;
      const std::size_t at = std::size_t(run->item->offset + run->glyphs->log_clusters[g]);
      if (at >= from && at < to) {
        const int side = rightToLeft ? x : x + width;
        if (!found || (rightToLeft ? side < edge : side > edge)) edge = side;
        found = true;
      }
      x += width;
    }
  }
  // A character that shares a cluster begun before it (a ligature of two letters) takes Pango's share.
  if (!found) pango_layout_line_index_to_x(line.line, int(from), TRUE, &edge);
  return double(edge) / PANGO_SCALE;
}

double StringLayout::caretOffset(const Line& line, std::size_t layoutIndex) const {
  const std::size_t start = std::size_t(line.line->start_index), end = start + std::size_t(line.line->length);
  // After the line's last character: its trailing edge.
  if (layoutIndex >= end && end > start) return trailingEdge(line, characterStarts(line).back(), end);
  return leadingEdge(line, std::max(start, layoutIndex));
}

Rect StringLayout::caretRect(std::size_t index, Point topLeft, TextAlignment alignment, double boxWidth) const {
  if (lines_.empty()) {
    double x = topLeft.x;
    if (boxWidth > 0 && alignment == TextAlignment::Center) x += boxWidth / 2;
    if (boxWidth > 0 && alignment == TextAlignment::Right) x += boxWidth;
    return Rect(x, topLeft.y, 0, lineHeight_);
  }
  const std::size_t at = toLayout(index);
  const std::size_t i = lineHolding(at);
  return Rect(lineLeft(i, topLeft, alignment, boxWidth) + caretOffset(lines_[i], at), topLeft.y + double(i) * lineHeight_,
              0, lineHeight_);
}

std::vector<StringLayout::Edges> StringLayout::characterEdges(const Line& line, const std::vector<std::size_t>& starts) {
  PangoLayoutLine* pangoLine = line.line;
  const char* text = pango_layout_get_text(pangoLine->layout);
  const std::size_t lineStart = std::size_t(pangoLine->start_index), lineEnd = lineStart + std::size_t(pangoLine->length);
  const std::size_t count = starts.size();
  std::vector<Edges> edges(count);
  if (count == 0) return edges;
  // For each byte of the line, the character holding it and the code point it belongs to (Pango's cursor
  // places are by code point of the whole text).
  std::vector<std::size_t> characterOf(lineEnd - lineStart), codePointOf(lineEnd - lineStart);
  long codePoint = g_utf8_pointer_to_offset(text, text + lineStart);
  for (std::size_t b = lineStart, c = 0; b < lineEnd; ++b) {
    if (b > lineStart && (static_cast<unsigned char>(text[b]) & 0xC0) != 0x80) ++codePoint;
    while (c + 1 < count && starts[c + 1] <= b) ++c;
    characterOf[b - lineStart] = c;
    codePointOf[b - lineStart] = std::size_t(codePoint);
  }
  int attributeCount = 0;
  const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(pangoLine->layout, &attributeCount);
  auto cursorPlace = [&](std::size_t at) { return attributes[codePointOf[at - lineStart]].is_cursor_position; };

  std::vector<int> lead(count), trail(count), trailInCluster(count);
  std::vector<bool> hasLead(count), hasTrail(count), hasTrailInCluster(count);
  int x = 0;
  for (GSList* runs = pangoLine->runs; runs; runs = runs->next) {
    const auto* run = static_cast<const PangoGlyphItem*>(runs->data);
    PangoItem* item = run->item;
    const PangoGlyphString* glyphs = run->glyphs;
    const bool rightToLeft = item->analysis.level % 2 == 1;
    const std::size_t itemStart = std::size_t(item->offset), itemEnd = itemStart + std::size_t(item->length);
    for (int g = 0; g < glyphs->num_glyphs;) {
      // One cluster: glyphs g to next, and the bytes it sets.
      int next = g, width = 0;
      while (next < glyphs->num_glyphs && glyphs->log_clusters[next] == glyphs->log_clusters[g])
        width += glyphs->glyphs[next++].geometry.width;
      const std::size_t clusterStart = itemStart + std::size_t(glyphs->log_clusters[g]);
      std::size_t clusterEnd = itemEnd;
      if (!rightToLeft && next < glyphs->num_glyphs) clusterEnd = itemStart + std::size_t(glyphs->log_clusters[next]);
      if (rightToLeft && g > 0) clusterEnd = itemStart + std::size_t(glyphs->log_clusters[g - 1]);
      // A character's trailing edge is that of the glyphs of every cluster it holds, on the side its run reads
      // towards (one character may be set as several clusters: a family joined by ZWJ, each face alone).
      if (clusterStart >= lineStart && clusterStart < lineEnd) {
        const std::size_t c = characterOf[clusterStart - lineStart];
        for (int k = g, glyphX = x; k < next; glyphX += glyphs->glyphs[k++].geometry.width) {
          const int side = rightToLeft ? glyphX : glyphX + glyphs->glyphs[k].geometry.width;
          if (!hasTrail[c] || (rightToLeft ? side < trail[c] : side > trail[c])) trail[c] = side;
          hasTrail[c] = true;
        }
      }
      // The leading edges of the characters that start in the cluster: its start edge for the first, a share
      // of it as Pango gives one for each other (two letters set as one ligature).
      if (clusterEnd > clusterStart && clusterStart >= lineStart && clusterStart < lineEnd) {
        std::size_t c = characterOf[clusterStart - lineStart];
        if (starts[c] < clusterStart) ++c;
        for (; c < count && starts[c] < std::min(clusterEnd, lineEnd); ++c) {
          if (!cursorPlace(starts[c])) continue;
          hasLead[c] = true;
          if (starts[c] == clusterStart) {
            lead[c] = rightToLeft ? x + width : x;
            continue;
          }
          const PangoLogAttr* places = attributes + codePointOf[clusterStart - lineStart];
          lead[c] = x + edgeInCluster(text, run, g, next, clusterStart, clusterEnd, starts[c], false, places);
          // Its trailing edge too, in case no cluster starts in it: from its last code point before the next
          // cursor place, as Pango takes a trailing edge.
          std::size_t last = starts[c];
          for (std::size_t b = last + 1; b < lineEnd; ++b) {
            if ((static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) continue;
            if (cursorPlace(b)) break;
            last = b;
          }
          if (last < clusterEnd) {
            trailInCluster[c] = x + edgeInCluster(text, run, g, next, clusterStart, clusterEnd, last, true, places);
            hasTrailInCluster[c] = true;
          }
        }
      }
      x += width;
      g = next;
    }
  }
  for (std::size_t c = 0; c < count; ++c) {
    // What the walk could not place (a character whose start Pango takes for no cursor place) Pango places.
    if (!hasLead[c]) pango_layout_line_index_to_x(pangoLine, int(starts[c]), FALSE, &lead[c]);
    if (!hasTrail[c] && hasTrailInCluster[c]) trail[c] = trailInCluster[c];
    else if (!hasTrail[c]) pango_layout_line_index_to_x(pangoLine, int(starts[c]), TRUE, &trail[c]);
    edges[c] = {double(lead[c]) / PANGO_SCALE, double(trail[c]) / PANGO_SCALE};
  }
  return edges;
}

std::vector<Rect> StringLayout::selectionRects(std::size_t from, std::size_t to, Point topLeft,
                                               TextAlignment alignment, double boxWidth) const {
  std::vector<Rect> rects;
  if (lines_.empty() || from >= to) return rects;
  const std::size_t a = toLayout(from), b = toLayout(to);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    PangoLayoutLine* line = lines_[i].line;
    if (line->layout != layouts_.front()) break;
    const std::size_t start = std::max(a, std::size_t(line->start_index));
    const std::size_t end = std::min(b, std::size_t(line->start_index + line->length));
    if (start >= end) continue;
    // Each character's stretch between its two edges, joined where they touch: a stretch of mixed
    // directions may stand in several places.
    std::vector<std::pair<double, double>> spans;
    const std::vector<std::size_t> starts = characterStarts(lines_[i]);
    const std::vector<Edges> edges = characterEdges(lines_[i], starts);
    for (std::size_t c = 0; c < starts.size(); ++c) {
      if (starts[c] < start || starts[c] >= end) continue;
      const auto [lead, trail] = edges[c];
      if (lead != trail) spans.push_back({std::min(lead, trail), std::max(lead, trail)});
    }
    std::sort(spans.begin(), spans.end());
    const double left = lineLeft(i, topLeft, alignment, boxWidth), top = topLeft.y + double(i) * lineHeight_;
    for (std::size_t s = 0; s < spans.size();) {
      double x0 = spans[s].first, x1 = spans[s].second;
      for (++s; s < spans.size() && spans[s].first <= x1 + 0.5; ++s) x1 = std::max(x1, spans[s].second);
      rects.push_back(Rect(left + x0, top, x1 - x0, lineHeight_));
    }
  }
  return rects;
}

std::size_t StringLayout::indexAtPoint(Point point, Point topLeft, TextAlignment alignment, double boxWidth) const {
  if (lines_.empty()) return 0;
  std::size_t last = 0;
  while (last + 1 < lines_.size() && lines_[last + 1].line->layout == layouts_.front()) ++last;
  const double row = std::floor((point.y - topLeft.y) / lineHeight_);
  const std::size_t i = row <= 0 ? 0 : std::min(last, std::size_t(row));
  PangoLayoutLine* line = lines_[i].line;
  const char* text = pango_layout_get_text(line->layout);
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(line, int((point.x - lineLeft(i, topLeft, alignment, boxWidth)) * PANGO_SCALE), &index,
                               &trailing);
  const char* lineEnd = text + line->start_index + line->length;
  const char* at = text + index;
  for (int k = 0; k < trailing && at < lineEnd; ++k) at = g_utf8_next_char(at);
  // The end of a line wrapped inside its paragraph is the next line's start: stay before its last letter.
  const bool wrapped = i < last && !lines_[i + 1].line->is_paragraph_start;
  if (wrapped && at >= lineEnd && line->length > 0) at = g_utf8_find_prev_char(text + line->start_index, lineEnd);
  return toSource(std::size_t(std::min(at, lineEnd) - text));
}

std::size_t StringLayout::toLayout(std::size_t index) const {
  std::size_t before = 0;
  while (before < shortenedBreaks_.size() && shortenedBreaks_[before] < index) ++before;
  return places_->toLayout(index - std::min(index, 2 * before));
}

std::size_t StringLayout::toSource(std::size_t layoutIndex) const {
  const std::size_t onOneLine = places_->toSource(layoutIndex);
  // Each shortened break stands two bytes further on in the text as given than on the line.
  std::size_t before = 0;
  while (before < shortenedBreaks_.size() && shortenedBreaks_[before] - 2 * before < onOneLine) ++before;
  return onOneLine + 2 * before;
}

}  // namespace platform::graphics
