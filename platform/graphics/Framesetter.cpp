#include "platform/graphics/Framesetter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLayoutData.h"

namespace platform::graphics {

using foundation::Range;

Framesetter::Framesetter(AttributedString text) : text_(std::make_shared<const AttributedString>(std::move(text))) {}

std::shared_ptr<const TextLayout> Framesetter::createFrame(Range range, const Rect& rectIn) const {
  auto frame = std::make_shared<TextLayout>();
  Rect rect = rectIn.standardized();
  const AttributedString& text = *text_;
  std::size_t begin = range.found() ? std::min(range.location, text.length()) : 0;
  std::size_t end = range.length == 0 || range.length > text.length() - begin ? text.length() : begin + range.length;
  frame->rect_ = rect;
  frame->range_ = Range{begin, end - begin};
  frame->visible_ = Range{begin, 0};
  if (begin >= end) return frame;

  TextEngine& engine = TextEngine::shared();
  auto lock = engine.lock();
  std::size_t byteBegin = text.byteOffset(begin), byteEnd = text.byteOffset(end);
  const std::string& full = text.string();

  // The attribute runs in the laid-out part, in local bytes.
  struct Segment {
    std::size_t start, end;
    const TextAttributes* attributes;
  };
  std::vector<Segment> segments;
  std::map<const Font*, std::size_t> fontBytes;
  for (const AttributedString::Run& run : text.runs()) {
    std::size_t rb = std::max(run.range.location, begin), re = std::min(run.range.end(), end);
    if (rb >= re) continue;
    segments.push_back({text.byteOffset(rb) - byteBegin, text.byteOffset(re) - byteBegin, &run.attributes});
  }
  // The most used font becomes the layout's own; only the others go in as attributes. Colours and
  // markers split runs afterwards without touching the shaping.
  Font base = defaultFont();
  {
    std::vector<std::pair<Font, std::size_t>> uses;
    for (const Segment& s : segments) {
      Font f = s.attributes->font.value_or(defaultFont());
      auto found = std::find_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == f; });
      if (found == uses.end()) uses.push_back({f, s.end - s.start});
      else found->second += s.end - s.start;
    }
    auto most = std::max_element(uses.begin(), uses.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != uses.end()) base = most->first;
  }

  // Each paragraph's direction and each isolated stretch go in as marks.
  const std::string_view local(full.data() + byteBegin, byteEnd - byteBegin);
  std::vector<std::pair<std::size_t, std::size_t>> isolates;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string* value = segments[i].attributes->value(TextAttributes::kIsolate);
    if (!value) continue;
    const std::string* previous = i > 0 ? segments[i - 1].attributes->value(TextAttributes::kIsolate) : nullptr;
    if (previous && *previous == *value && !isolates.empty() && isolates.back().second == segments[i].start)
      isolates.back().second = segments[i].end;
    else
      isolates.push_back({segments[i].start, segments[i].end});
  }
  std::vector<std::size_t> marks;
  const std::string laid = TextEngine::withDirectionMarks(local, isolates, &marks);

  PangoLayout* layout = engine.newLayout();
  pango_layout_set_text(layout, laid.data(), int(laid.size()));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_width(layout, std::max(1, int(std::lround(rect.width() * PANGO_SCALE))));
  PangoFontDescription* baseDescription = engine.describe(base);
  pango_layout_set_font_description(layout, baseDescription);
  pango_font_description_free(baseDescription);
  auto data = std::make_shared<const TextLayoutData>(layout, text_, byteBegin, std::move(marks));
  g_object_unref(layout);  // data holds it
  PangoAttrList* attrs = pango_attr_list_copy(pango_layout_get_attributes(layout));
  // Stretches kept together, whole even where other attributes (an isolate's) split them.
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  for (const Segment& s : segments) {
    if (!s.attributes->value(TextAttributes::kKeepTogether)) continue;
    if (!kept.empty() && kept.back().second == s.start) kept.back().second = s.end;
    else kept.push_back({s.start, s.end});
  }
  for (const auto& [from, to] : kept) {
    // From its second character: a line may still begin at the stretch.
    const char* first = full.data() + byteBegin + from;
    PangoAttribute* keep = pango_attr_allow_breaks_new(FALSE);
    keep->start_index = unsigned(data->toLayout(from + std::size_t(g_utf8_next_char(first) - first)));
    keep->end_index = unsigned(data->toLayout(to));
    pango_attr_list_insert(attrs, keep);
  }
  for (const Segment& s : segments) {
    Font f = s.attributes->font.value_or(defaultFont());
    if (f == base) continue;
    PangoFontDescription* d = engine.describe(f);
    PangoAttribute* a = pango_attr_font_desc_new(d);
    pango_font_description_free(d);
    a->start_index = unsigned(data->toLayout(s.start));
    a->end_index = unsigned(data->toLayout(s.end));
    pango_attr_list_insert(attrs, a);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  for (const Segment& s : segments) {
    const std::string_view part(full.data() + byteBegin + s.start, s.end - s.start);
    engine.placeMarks(layout, part, s.attributes->font.value_or(defaultFont()),
                      [&](std::size_t at) { return data->toLayout(s.start + at); });
  }

  auto utf16At = [&](std::size_t local) { return text.utf16Offset(byteBegin + local); };
  auto segmentAt = [&](std::size_t local) {
    auto it = std::upper_bound(segments.begin(), segments.end(), local,
                               [](std::size_t b, const Segment& s) { return b < s.start; });
    return it == segments.begin() ? segments.begin() : it - 1;
  };

  double top = 0;  // from the frame's top to the current line's top
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle lineLogical;
    pango_layout_iter_get_line_extents(iter, nullptr, &lineLogical);
    TextLine line;
    line.data_ = data;
    line.line_ = pl;
    line.width_ = double(lineLogical.width) / PANGO_SCALE;

    double penX = 0;  // items come in visual order
    for (GSList* node = pl->runs; node; node = node->next) {
      auto* glyphItem = static_cast<PangoGlyphItem*>(node->data);
      PangoItem* item = glyphItem->item;
      PangoGlyphString* gs = glyphItem->glyphs;
      const std::size_t layoutStart = std::size_t(item->offset);
      // In the source's bytes; an item of direction marks alone holds none of its characters.
      std::size_t itemStart = data->toSource(layoutStart), itemEnd = data->toSource(layoutStart + std::size_t(item->length));
      if (itemStart >= itemEnd) {
        penX += double(pango_glyph_string_get_width(gs)) / PANGO_SCALE;
        continue;
      }
      // One run per attribute segment the item crosses; each glyph goes with its cluster's first
      // character, so a segment's glyphs are consecutive (reversed for right-to-left text).
      for (auto seg = segmentAt(itemStart); seg != segments.end() && seg->start < itemEnd; ++seg) {
        std::size_t segStart = std::max(seg->start, itemStart), segEnd = std::min(seg->end, itemEnd);
        int first = -1, count = 0;
        double x = 0, before = 0, width = 0;
        for (int g = 0; g < gs->num_glyphs; ++g) {
          const std::size_t layoutCluster = layoutStart + std::size_t(gs->log_clusters[g]);
          std::size_t cluster = data->toSource(layoutCluster);
          double advance = double(gs->glyphs[g].geometry.width) / PANGO_SCALE;
          // A direction mark's empty glyph belongs to no run.
          if (cluster >= segStart && cluster < segEnd && !data->isMark(layoutCluster)) {
            if (first < 0) first = g, x = before;
            ++count;
            width += advance;
          }
          before += advance;
        }
        if (first < 0) first = 0, x = before;
        // Lines are spaced by the fonts the text asks for, not by the taller fallbacks that draw some of
        // its letters (Arabic, Hebrew, CJK), so a line does not stand apart for the script it holds.
        TextEngine::Metrics m = engine.metrics(seg->attributes->font.value_or(defaultFont()));
        line.ascent_ = std::max(line.ascent_, m.ascent);
        line.descent_ = std::max(line.descent_, m.descent);
        line.leading_ = std::max(line.leading_, m.leading);
        TextRun run;
        run.range_ = Range{utf16At(segStart), utf16At(segEnd) - utf16At(segStart)};
        run.attributes_ = seg->attributes;
        run.x_ = penX + x;
        run.width_ = width;
        run.ascent_ = m.ascent;
        run.descent_ = m.descent;
        run.leading_ = m.leading;
        run.data_ = data;
        run.item_ = glyphItem;
        run.firstGlyph_ = first;
        run.glyphCount_ = count;
        line.runs_.push_back(std::move(run));
      }
      penX += double(pango_glyph_string_get_width(gs)) / PANGO_SCALE;
    }
    if (line.runs_.empty()) {
      // An empty paragraph has the height of the font at its position.
      const auto& a = *segmentAt(data->toSource(std::size_t(pl->start_index)))->attributes;
      TextEngine::Metrics m = engine.metrics(a.font.value_or(defaultFont()));
      line.ascent_ = m.ascent;
      line.descent_ = m.descent;
      line.leading_ = m.leading;
    }
    if (top + line.ascent_ + line.descent_ > rect.height() + 1e-6) break;
    line.range_ = Range{utf16At(data->toSource(std::size_t(pl->start_index))), 0};
    frame->origins_.push_back(Point{double(lineLogical.x) / PANGO_SCALE, rect.height() - (top + line.ascent_)});
    top += line.ascent_ + line.descent_ + line.leading_;
    frame->lines_.push_back(std::move(line));
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);

  // Each line runs to where the next starts, so trailing blanks and line breaks belong to it.
  GSList* pangoLines = pango_layout_get_lines_readonly(layout);
  for (std::size_t i = 0; i < frame->lines_.size(); ++i) {
    pangoLines = pangoLines ? pangoLines->next : nullptr;
    auto* following = pangoLines ? static_cast<PangoLayoutLine*>(pangoLines->data) : nullptr;
    std::size_t next = following ? utf16At(data->toSource(std::size_t(following->start_index))) : end;
    frame->lines_[i].range_.length = next - frame->lines_[i].range_.location;
  }
  if (!frame->lines_.empty()) frame->visible_ = Range{begin, frame->lines_.back().range_.end() - begin};
  return frame;
}

}  // namespace platform::graphics
