/*
 * Works out with ICU which runs a line of mixed-direction text falls into, and draws them in that
 * order as a picture to compare with. Text and isolated stretches first become a marked copy with
 * isolate characters put in; ICU resolves the paragraph and then the line on that copy, and the
 * runs are mapped back. Ranges going in and out count UTF-16 units of the unmarked text, while
 * everything handed to ICU counts units of the marked copy.
 */
#include "support/BidiReference.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <memory>

#include "platform/foundation/Text.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/StringLayout.h"

namespace veltrin::testing {

using platform::foundation::Range;

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068, kPopDirectionalIsolate = 0x2069;

// The text with FSI and PDI around each isolated stretch, and the place in it of each unit of the text.
struct Marked {
  std::u16string units;
  std::vector<std::size_t> placeOf;  // one more than the text's units: its end
  // Runs parallel to the units. It tells a mark put in here from the same character already
  // present in the text, which has to count as a unit of its own.
  std::vector<bool> isMark;

  Marked(const std::u16string& plain, std::vector<Range> isolated) {
    std::sort(isolated.begin(), isolated.end(), [](const Range& a, const Range& b) { return a.location < b.location; });
    auto put = [&](char16_t unit, bool mark) {
      units.push_back(unit);
      isMark.push_back(mark);
    };
    // Goes one step past the last unit, so that a stretch ending with the text is closed and the
    // end gets its place too.
    for (std::size_t i = 0; i <= plain.size(); ++i) {
      // Closing comes before opening, so that two touching stretches stand side by side and do not
      // nest. Empty stretches are left out, since their closing mark would come before their
      // opening one.
      for (const Range& r : isolated)
        if (r.length > 0 && r.end() == i) put(kPopDirectionalIsolate, true);
      for (const Range& r : isolated)
        if (r.length > 0 && r.location == i) put(kFirstStrongIsolate, true);
      // Noted after the marks, so it is the place of the unit itself. For "ab #x" with the stretch
      // {3, 2} the copy is a, b, blank, FSI, #, x, PDI and the places are 0, 1, 2, 4, 5, 7.
      placeOf.push_back(units.size());
      if (i < plain.size()) put(plain[i], false);
    }
  }
};

// ICU keeps pointers instead of copies: the paragraph points into the marked units, and the line
// into the paragraph. The Marked must therefore outlive this object, and the paragraph is declared
// first so that it is closed last.
struct Lines {
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> paragraph{ubidi_open(), ubidi_close};
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> line{ubidi_open(), ubidi_close};
  bool ok = false;

  Lines(const Marked& marked, Range range) {
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(paragraph.get(), reinterpret_cast<const UChar*>(marked.units.data()), int32_t(marked.units.size()),
                  UBIDI_DEFAULT_LTR, nullptr, &status);
    // The line runs from the first mark before its first unit to its last, with the closing marks at its end.
    std::size_t begin = marked.placeOf[range.location];
    while (begin > 0 && marked.isMark[begin - 1] && marked.units[begin - 1] == kFirstStrongIsolate) --begin;
    std::size_t end = marked.placeOf[range.end()];
    while (end < marked.units.size() && marked.isMark[end] && marked.units[end] == kPopDirectionalIsolate) ++end;
    // ICU calls do nothing once the status holds an error, so one check after both is enough. A
    // line that crosses a paragraph break is refused here.
    ubidi_setLine(paragraph.get(), int32_t(begin), int32_t(end), line.get(), &status);
    ok = U_SUCCESS(status);
  }
};

}  // namespace

std::vector<Range> BidiReference::rangesOf(const std::string& text, const std::vector<std::string>& pieces) {
  std::vector<Range> ranges;
  std::size_t from = 0;
  for (const std::string& piece : pieces) {
    const std::size_t at = text.find(piece, from);
    // A piece that is not found is skipped without moving the start, so the result can be shorter
    // than the list of pieces.
    if (at == std::string::npos) continue;
    // The search works in bytes and the result in UTF-16 units: "#مصر" is 7 bytes but 4 units.
    ranges.push_back({platform::foundation::text::utf16Length(text.substr(0, at)),
                      platform::foundation::text::utf16Length(piece)});
    from = at + piece.size();
  }
  return ranges;
}

bool BidiReference::paragraphRightToLeft(const std::string& text, Range line, const std::vector<Range>& isolated) {
  const std::u16string units = platform::foundation::text::toUtf16(text);
  // Compared by subtraction, because the sum of location and length could overflow.
  if (line.location > units.size() || line.length > units.size() - line.location) return false;
  const Marked marked(units, isolated);
  Lines lines(marked, line);
  if (!lines.ok) return false;
  UErrorCode status = U_ZERO_ERROR;
  int32_t start = 0, limit = 0;
  UBiDiLevel level = 0;
  ubidi_getParagraph(lines.paragraph.get(), int32_t(marked.placeOf[line.location]), &start, &limit, &level, &status);
  // An odd embedding level reads right to left. This is the paragraph's level, so an Arabic
  // paragraph that opens with an isolated Latin tag still counts as right to left.
  return U_SUCCESS(status) && level % 2 == 1;
}

std::vector<BidiReference::Run> BidiReference::visualRuns(const std::string& text, Range line,
                                                          const std::vector<Range>& isolated) {
  std::vector<Run> runs;
  const std::u16string units = platform::foundation::text::toUtf16(text);
  if (line.location > units.size() || line.length > units.size() - line.location) return runs;
  const Marked marked(units, isolated);
  Lines lines(marked, line);
  if (!lines.ok) return runs;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = ubidi_countRuns(lines.line.get(), &status);
  if (U_FAILURE(status)) return runs;
  // The line's units in the marked text start where the line object begins.
  std::size_t begin = marked.placeOf[line.location];
  while (begin > 0 && marked.isMark[begin - 1] && marked.units[begin - 1] == kFirstStrongIsolate) --begin;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0, length = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(lines.line.get(), i, &start, &length);
    // Back to the text's own units, leaving the marks out.
    std::size_t first = units.size(), last = 0;
    // ICU gives the run's start relative to the line, so the line's own beginning is added to
    // reach the marked copy.
    for (std::size_t u = begin + std::size_t(start); u < begin + std::size_t(start + length); ++u) {
      if (marked.isMark[u]) continue;
      // The places rise strictly and each unmarked unit stands exactly at its own, so the search
      // gives its index: in the "ab #x" example, place 4 gives unit 3.
      const std::size_t plain = std::size_t(std::lower_bound(marked.placeOf.begin(), marked.placeOf.end(), u) -
                                            marked.placeOf.begin());
      first = std::min(first, plain);
      last = std::max(last, plain + 1);
    }
    // A run made of marks alone never moved these two from their starting values and has nothing
    // to show.
    if (first >= last) continue;
    runs.push_back({{first, last - first}, direction == UBIDI_RTL});
  }
  return runs;
}

platform::graphics::Image BidiReference::drawnInOrder(const std::string& text, Range line,
                                                      const platform::graphics::Font& font,
                                                      platform::graphics::Size size,
                                                      const std::vector<Range>& isolated) {
  using namespace platform::graphics;
  GraphicsContext context(size);
  context.setFillColor(Color::black());
  double x = 0;
  // A line out of range or refused by ICU gives no runs, and the picture stays blank.
  for (const Run& run : visualRuns(text, line, isolated)) {
    // Alone and led by a mark of its direction, the run keeps the order it has within the line, blanks
    // at its ends included.
    const std::string piece = (run.rightToLeft ? "\u200F" : "\u200E") + platform::foundation::text::substring(text, run.range);
    StringDrawing::drawAtPoint(context, piece, Point{x, 0}, font);
    // Measures the very string that was drawn, leading mark included, so the next run starts where
    // this one ends.
    x += StringLayout(piece, font, 0, LineBreakMode::Clip, 1, true).naturalWidth();
  }
  return context.makeImage();
}

}  // namespace veltrin::testing
