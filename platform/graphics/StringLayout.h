#pragma once
// Plain text set in one font, the way string measuring and drawing lay it out: lines advance by the
// font's line height (ascender + descender + line gap), wrapping and truncation follow the line break
// mode, and only whole lines are kept. Holds the text engine's lock while it lives.
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/IsolatedStretches.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextOptions.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;
typedef struct _cairo cairo_t;

namespace platform::graphics {

struct TextLayoutData;

class StringLayout {
 public:
  // `width` ≤ 0 means no limit; `maxLines` 0 means no limit; a single line ignores line breaks. The
  // `isolated` stretches of the text (left out where they do not fit it) read as isolated runs.
  StringLayout(std::string_view text, const Font& font, double width, LineBreakMode mode, int maxLines,
               bool singleLine, const IsolatedStretches& isolated = {});
  StringLayout(const StringLayout&) = delete;
  StringLayout& operator=(const StringLayout&) = delete;
  ~StringLayout();

  // Whole points: the widest line and the lines' total height, rounded up.
  Size size() const;
  std::size_t lineCount() const { return lines_.size(); }
  double naturalWidth() const { return width_; }
  double lineHeight() const { return lineHeight_; }
  double ascent() const { return ascent_; }

  // Draws with the Cairo context's current source; the first line's top at `topLeft`. `boxWidth` places
  // centred and right-aligned lines, and natural ones of a right-to-left paragraph (and clips in clip mode).
  void draw(cairo_t* cr, Point topLeft, TextAlignment alignment, double boxWidth) const;

  // What draw() with the same arguments inks: the glyphs whole, past the lines' boxes where they reach
  // beyond them (a descender, a mark below, a letter's overhang); within the clip in clip mode. Empty
  // without text.
  Rect inkRect(Point topLeft, TextAlignment alignment, double boxWidth) const;

  // Where draw() with the same arguments puts the text's places; indexes are bytes of the text as given.
  // The caret before the character at `index`, as wide as nothing and a line high: at the logical
  // insertion point's visual place, so after right-to-left text it stands on that text's left.
  Rect caretRect(std::size_t index, Point topLeft, TextAlignment alignment, double boxWidth) const;
  // What the bytes from `from` to `to` cover on screen: a rectangle a line high per visual stretch.
  std::vector<Rect> selectionRects(std::size_t from, std::size_t to, Point topLeft, TextAlignment alignment,
                                   double boxWidth) const;
  // The caret place (a byte of the text as given) nearest to `point`.
  std::size_t indexAtPoint(Point point, Point topLeft, TextAlignment alignment, double boxWidth) const;

 private:
  struct Line {
    PangoLayoutLine* line;
    double width;
  };
  PangoLayout* newLayout(const std::string& text, const Font& font);
  double lineLeft(std::size_t i, Point topLeft, TextAlignment alignment, double boxWidth) const;
  // The line of the main layout holding a byte of its text (a place between lines belongs to the later).
  std::size_t lineHolding(std::size_t layoutIndex) const;
  double caretOffset(const Line& line, std::size_t layoutIndex) const;
  // Where the line's characters (as a person sees them) start, in bytes of its layout's text.
  static std::vector<std::size_t> characterStarts(const Line& line);
  // The x, from the line's start, before the character at `from`, and after the one from `from` to `to`.
  static double leadingEdge(const Line& line, std::size_t from);
  static double trailingEdge(const Line& line, std::size_t from, std::size_t to);
  // Both edges of each of the line's characters (as characterStarts gives them), found in one walk of its
  // glyphs: what leadingEdge and trailingEdge give for each, without walking the line once per character.
  struct Edges {
    double lead = 0, trail = 0;
  };
  static std::vector<Edges> characterEdges(const Line& line, const std::vector<std::size_t>& starts);
  // A byte of the text as given to the layout's text and back.
  std::size_t toLayout(std::size_t index) const;
  std::size_t toSource(std::size_t layoutIndex) const;

  std::unique_lock<std::recursive_mutex> lock_;
  std::vector<PangoLayout*> layouts_;
  std::vector<Line> lines_;
  LineBreakMode mode_;
  double limit_ = 0;
  double width_ = 0;
  double ascent_ = 0;
  double lineHeight_ = 0;
  // Where the laid-out text's marks went, for mapping the caller's bytes to the layout's.
  std::unique_ptr<TextLayoutData> places_;
  // Where a line or paragraph separator (three bytes) of a single line's text became a one-byte blank, in
  // bytes of the text as given.
  std::vector<std::size_t> shortenedBreaks_;
};

}  // namespace platform::graphics
