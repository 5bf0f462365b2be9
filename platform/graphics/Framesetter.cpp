#include "platform/graphics/Framesetter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLayoutData.h"
#include "platform/graphics/TextRunGlyphs.h"

namespace platform::graphics {

using foundation::Range;

namespace {

Rect inkToImageBounds(const PangoRectangle& ink, double dx) {
  // Pango's y grows downward from the baseline; the frame's grows upward.
  return Rect(dx + double(ink.x) / PANGO_SCALE, -double(ink.y + ink.height) / PANGO_SCALE,
              double(ink.width) / PANGO_SCALE, double(ink.height) / PANGO_SCALE);
}

}  // namespace

Framesetter::Framesetter(AttributedString text) : text_(std::make_shared<const AttributedString>(std::move(text))) {}

std::shared_ptr<const TextLayout> Framesetter::createFrame(Range range, const Rect& rectIn) const {
  auto frame = std::make_shared<TextLayout>();
  Rect rect = rectIn.standardized();
  const AttributedString& text = *text_;
  std::size_t begin = range.found() ? std::min(range.location, text.length()) : 0;
  std::size_t end = range.length == 0 ? text.length() : std::min(text.length(), begin + range.length);
  if (range.length > text.length() - begin) end = text.length();
  frame->rect_ = rect;
  frame->range_ = Range{begin, end - begin};
  frame->visible_ = Range{begin, 0};
  if (begin >= end) return frame;

  TextEngine& engine = TextEngine::shared();
  auto lock = engine.lock();
  std::size_t byteBegin = text.byteOffset(begin), byteEnd = text.byteOffset(end);
  const std::string& full = text.string();

  PangoLayout* layout = pango_layout_new(engine.context());
  pango_layout_set_text(layout, full.data() + byteBegin, int(byteEnd - byteBegin));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_width(layout, std::max(1, int(std::lround(rect.width() * PANGO_SCALE))));
  PangoFontDescription* defaultDescription = engine.describe(defaultFont());
  pango_layout_set_font_description(layout, defaultDescription);
  pango_font_description_free(defaultDescription);

  // Only fonts shape the text; colours and markers split runs afterwards without touching the glyphs.
  PangoAttrList* attrs = pango_attr_list_new();
  std::vector<std::size_t> boundaries;  // local byte offsets where attributes change
  for (const AttributedString::Run& run : text.runs()) {
    std::size_t rb = std::max(run.range.location, begin), re = std::min(run.range.end(), end);
    if (rb >= re) continue;
    std::size_t lb = text.byteOffset(rb) - byteBegin, le = text.byteOffset(re) - byteBegin;
    boundaries.push_back(lb);
    if (run.attributes.font) {
      PangoFontDescription* d = engine.describe(*run.attributes.font);
      PangoAttribute* a = pango_attr_font_desc_new(d);
      pango_font_description_free(d);
      a->start_index = unsigned(lb);
      a->end_index = unsigned(le);
      pango_attr_list_insert(attrs, a);
    }
  }
  boundaries.push_back(byteEnd - byteBegin);
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  auto data = std::make_shared<const TextLayoutData>(layout, text_, byteBegin);
  g_object_unref(layout);  // data holds it

  auto utf16At = [&](std::size_t local) { return text.utf16Offset(byteBegin + local); };
  auto attributesAtLocal = [&](std::size_t local) -> const TextAttributes& { return text.attributesAt(utf16At(local)); };

  double top = 0;  // distance from the frame's top to the current line's top
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle lineLogical;
    pango_layout_iter_get_line_extents(iter, nullptr, &lineLogical);
    TextLine line;
    line.data_ = data;
    line.line_ = pl;
    PangoRectangle ink, logical;
    pango_layout_line_get_extents(pl, &ink, &logical);
    line.width_ = double(logical.width) / PANGO_SCALE;
    line.imageBounds_ = inkToImageBounds(ink, 0);

    double penX = 0;  // runs come in visual order
    for (GSList* item = pl->runs; item; item = item->next) {
      auto* glyphItem = static_cast<PangoGlyphItem*>(item->data);
      PangoItem* pi = glyphItem->item;
      PangoGlyphString* gs = glyphItem->glyphs;
      TextEngine::Metrics m = engine.metrics(pi->analysis.font);
      std::size_t itemStart = std::size_t(pi->offset), itemEnd = itemStart + std::size_t(pi->length);
      // Split the item where the attributes change; each glyph goes with its cluster's first character.
      std::vector<std::size_t> cuts{itemStart};
      for (std::size_t b : boundaries)
        if (b > itemStart && b < itemEnd) cuts.push_back(b);
      cuts.push_back(itemEnd);
      std::sort(cuts.begin(), cuts.end());
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        std::size_t segStart = cuts[c], segEnd = cuts[c + 1];
        double x = 0, width = 0;
        bool seenAny = false;
        PangoGlyphString* sub = pango_glyph_string_new();
        double before = 0;
        for (int g = 0; g < gs->num_glyphs; ++g) {
          std::size_t cluster = itemStart + std::size_t(gs->log_clusters[g]);
          double advance = double(gs->glyphs[g].geometry.width) / PANGO_SCALE;
          if (cluster >= segStart && cluster < segEnd) {
            if (!seenAny) x = before;
            seenAny = true;
            int n = sub->num_glyphs;
            pango_glyph_string_set_size(sub, n + 1);
            sub->glyphs[n] = gs->glyphs[g];
            sub->log_clusters[n] = gs->log_clusters[g];
            width += advance;
          }
          before += advance;
        }
        if (!seenAny) x = before;
        TextRun run;
        run.range_ = Range{utf16At(segStart), utf16At(segEnd) - utf16At(segStart)};
        run.attributes_ = attributesAtLocal(segStart);
        run.glyphCount_ = std::size_t(sub->num_glyphs);
        run.x_ = penX + x;
        run.width_ = width;
        run.ascent_ = m.ascent;
        run.descent_ = m.descent;
        run.leading_ = m.leading;
        if (sub->num_glyphs > 0) {
          PangoRectangle runInk;
          pango_glyph_string_extents(sub, pi->analysis.font, &runInk, nullptr);
          run.imageBounds_ = inkToImageBounds(runInk, run.x_);
        }
        run.glyphs_ = std::make_shared<const TextRunGlyphs>(pi->analysis.font, sub);
        line.ascent_ = std::max(line.ascent_, m.ascent);
        line.descent_ = std::max(line.descent_, m.descent);
        line.leading_ = std::max(line.leading_, m.leading);
        line.runs_.push_back(std::move(run));
      }
      penX += double(pango_glyph_string_get_width(gs)) / PANGO_SCALE;
    }
    if (line.runs_.empty()) {
      const TextAttributes& a = attributesAtLocal(std::size_t(pl->start_index));
      TextEngine::Metrics m = engine.metrics(a.font ? *a.font : defaultFont());
      line.ascent_ = m.ascent;
      line.descent_ = m.descent;
      line.leading_ = m.leading;
    }
    if (top + line.ascent_ + line.descent_ > rect.height() + 1e-6) break;
    std::size_t lineStart = utf16At(std::size_t(pl->start_index));
    line.range_ = Range{lineStart, 0};
    double originX = double(lineLogical.x) / PANGO_SCALE;
    frame->origins_.push_back(Point{originX, rect.height() - (top + line.ascent_)});
    top += line.ascent_ + line.descent_ + line.leading_;
    frame->lines_.push_back(std::move(line));
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);

  // Each line runs to where the next starts, so trailing blanks and line breaks belong to it.
  GSList* pangoLines = pango_layout_get_lines_readonly(layout);
  for (std::size_t i = 0; i < frame->lines_.size(); ++i) {
    auto* following = static_cast<PangoLayoutLine*>(g_slist_nth_data(pangoLines, guint(i + 1)));
    std::size_t next = following ? utf16At(std::size_t(following->start_index)) : end;
    frame->lines_[i].range_.length = next - frame->lines_[i].range_.location;
  }
  if (!frame->lines_.empty()) {
    const Range& last = frame->lines_.back().range_;
    frame->visible_ = Range{begin, last.end() - begin};
  }
  return frame;
}

}  // namespace platform::graphics
