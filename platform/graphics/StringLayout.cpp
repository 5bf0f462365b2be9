#include "platform/graphics/StringLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextEngine.h"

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

}  // namespace

PangoLayout* StringLayout::newLayout(const std::string& text, const Font& font) {
  TextEngine& engine = TextEngine::shared();
  PangoLayout* layout = engine.newLayout();
  PangoFontDescription* d = engine.describe(font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_text(layout, text.data(), int(text.size()));
  layouts_.push_back(layout);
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
  std::vector<std::size_t> shortened;
  if (singleLine) text = withoutLineBreaks(std::move(text), &shortened);
  if (text.empty() || font.pointSize() <= 0) return;
  // Text with nothing that reads right to left lays out alike with the stretches isolated or not.
  if (!isolated.empty() && !mended && TextEngine::holdsRightToLeft(text)) {
    const IsolatedStretches kept = fitted(isolated, text, shortened);
    if (!kept.empty()) text = TextEngine::withDirectionMarks(text, kept);
  }
  int pangoWidth = limit_ > 0 ? std::max(1, int(std::lround(limit_ * PANGO_SCALE))) : -1;
  PangoEllipsizeMode ellipsize = ellipsizeFor(mode);
  PangoLayout* layout = newLayout(text, font);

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
    double x = topLeft.x;
    // Left is the natural side: a line of a right-to-left paragraph stands against the right edge.
    const bool rightToLeft = lines_[i].line->resolved_dir == PANGO_DIRECTION_RTL;
    if (boxWidth > 0 && alignment == TextAlignment::Center) x += (boxWidth - lines_[i].width) / 2;
    if (boxWidth > 0 && (alignment == TextAlignment::Right || (alignment == TextAlignment::Left && rightToLeft)))
      x += boxWidth - lines_[i].width;
    cairo_move_to(cr, x, topLeft.y + ascent_ + double(i) * lineHeight_);
    pango_cairo_show_layout_line(cr, lines_[i].line);
  }
  cairo_restore(cr);
}

}  // namespace platform::graphics
